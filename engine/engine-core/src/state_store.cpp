// The state slots (see state_store.h). Each slot has its own lock, held only for the copy
// in or out; no operation holds two of them.
#include "quorvane/engine/state_store.h"

#include "quorvane/engine/core_events.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace quorvane_engine_core::store {

namespace {

// Keeps the engine's shared state in one process-wide set of slots that many threads may read and
// write. Access goes through `with`, which locks one slot, runs a short function on its value and
// returns a copy, while two plain switches are atomics instead. Storing a document also checks its
// size and, for some kinds, announces the change once the lock is released. Operations that touch
// several slots lock them one after another, so a reader may see them half done.
constexpr std::size_t kBig = 32'000'000;

// Indexed by the Document value, so the rows must follow the enum's order; the assertion below
// checks the count, not the order. A limit of 0 means no limit, and a null event name means
// storing is silent.
constexpr DocumentRule kRules[] = {
    {"quorvane_set_fundamentals_json", 0, "fundamentals"},
    {"quorvane_set_earnings_json", 0, "earnings"},
    {"quorvane_set_macro_indices_json", 0, "macro_indices"},
    {"quorvane_set_vol_surface_json", 0, "vol_surface"},
    {"quorvane_set_options_chain", 2'000'000, nullptr},
    {"quorvane_set_depth_snapshot", kBig, nullptr},
    {"quorvane_set_workspace_json", kBig, "workspace"},
    {"quorvane_set_alerts_json", kBig, "alerts"},
    {"quorvane_set_gex_levels", kBig, nullptr},
};
static_assert(std::size(kRules) == static_cast<std::size_t>(Document::Count));

// A value with its own mutex. The braces value-initialise it, so flags start false and counters at
// zero.
template <class T>
struct Guarded {
    std::mutex lock;
    T value{};
};

struct Slots {
    Guarded<std::optional<std::string>> documents[static_cast<std::size_t>(Document::Count)];
    Guarded<std::optional<std::string>> drawings, frame_metrics, replay_status, render_backend;
    Guarded<std::vector<std::pair<std::string, std::string>>> demo_catalog;
    Guarded<bool> live_trading_armed, help_panel_open, chart_clear_requested, refetch_all;
    Guarded<std::optional<std::string>> historical_json, historical_ticks, depth_json;
    Guarded<std::vector<double>> candle_samples, gpu_samples, pack_samples;
    Guarded<std::pair<std::uint64_t, std::uint64_t>> render_counters;
    Guarded<std::unordered_map<std::string, std::pair<double, double>>> bbo;
    std::atomic<bool> chart_gpu_candles{true};
    std::atomic<bool> heatmap_oi_mode{false};
};

// Built on first use; the language makes that safe when several threads arrive together.
Slots& slots() {
    static Slots s;
    return s;
}

// The plain `auto` return drops references, so callers get a copy that outlives the lock. `f` must
// not come back to the same slot, because std::mutex is not recursive.
template <class T, class F>
auto with(Guarded<T>& g, F&& f) {
    std::lock_guard l(g.lock);
    return f(g.value);
}

// The fallback stands for a slot that was not set; a stored empty text is returned as it is.
std::string text_or(Guarded<std::optional<std::string>>& g, const char* empty) {
    return with(g, [&](auto& v) { return v ? *v : std::string(empty); });
}

std::string upper_ascii(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return u;
}

} // namespace

const DocumentRule& document_rule(Document d) noexcept { return kRules[static_cast<std::size_t>(d)]; }

StoreResult store_document(Document d, std::string_view text) {
    const DocumentRule& rule = document_rule(d);
    // A text of exactly the limit is stored. One byte more is refused, and the earlier document
    // stays in place.
    if (rule.max_bytes && text.size() > rule.max_bytes)
        return StoreResult::TooLarge;
    // Copied before the lock is taken, so readers wait for a swap and not for a copy of many
    // megabytes.
    std::optional<std::string> next(std::in_place, text);
    auto& slot = slots().documents[static_cast<std::size_t>(d)];
    with(slot, [&](auto& v) { v.swap(next); });
    next.reset(); // the old document is freed outside the lock
    // Emitted after the swap and without the lock, so whoever reacts can already read the new
    // text.
    if (rule.event_name) {
        const std::string_view name(rule.event_name);
        static constexpr char topic[] = "data_refreshed";
        // The topic's size counts its terminating zero, 15 bytes in all; the name's size does not.
        events::emit(topic, sizeof topic, reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
    }
    return StoreResult::Stored;
}

std::optional<std::string> document(Document d) {
    return with(slots().documents[static_cast<std::size_t>(d)], [](auto& v) { return v; });
}

std::string drawings_json() { return text_or(slots().drawings, ""); }
std::string frame_profile() { return text_or(slots().frame_metrics, "{}"); }
std::string replay_status() { return text_or(slots().replay_status, ""); }
std::string render_backend() { return text_or(slots().render_backend, "unknown"); }

std::optional<std::string> demo_source(std::string_view name) {
    return with(slots().demo_catalog, [&](auto& list) -> std::optional<std::string> {
        for (const auto& [n, src] : list)
            if (n == name)
                return src;
        return std::nullopt;
    });
}

bool chart_gpu_candles() noexcept { return slots().chart_gpu_candles.load(); }
bool live_trading_armed() {
    return with(slots().live_trading_armed, [](bool v) { return v; });
}
bool heatmap_oi_mode() noexcept { return slots().heatmap_oi_mode.load(); }
// One atomic inversion, so two racing toggles never collapse into one.
void toggle_heatmap_oi_mode() noexcept {
    auto& f = slots().heatmap_oi_mode;
    bool v = f.load();
    // A failed exchange reloads `v`, so the next attempt inverts the current value and not a stale
    // one.
    while (!f.compare_exchange_weak(v, !v)) {
    }
}
void toggle_help_panel() {
    with(slots().help_panel_open, [](bool& v) { v = !v; });
}
bool help_panel_open() {
    return with(slots().help_panel_open, [](bool v) { return v; });
}

// The flag goes up before the three texts are dropped, each under its own lock.
void clear_chart_data() {
    Slots& s = slots();
    with(s.chart_clear_requested, [](bool& v) { v = true; });
    with(s.historical_json, [](auto& v) { v.reset(); });
    with(s.historical_ticks, [](auto& v) { v.reset(); });
    with(s.depth_json, [](auto& v) { v.reset(); });
}
bool chart_clear_requested() {
    return with(slots().chart_clear_requested, [](bool v) { return v; });
}
void request_all_charts_refetch() {
    with(slots().refetch_all, [](bool& v) { v = true; });
}
bool refetch_all_charts() {
    return with(slots().refetch_all, [](bool v) { return v; });
}

void reset_candle_render_stats() {
    Slots& s = slots();
    with(s.candle_samples, [](auto& v) { v.clear(); });
    with(s.gpu_samples, [](auto& v) { v.clear(); });
    with(s.pack_samples, [](auto& v) { v.clear(); });
    with(s.render_counters, [](auto& v) { v = {0, 0}; });
}

// Replaces both prices together under one lock, so a reader cannot pair a new bid with an old
// offer.
void set_bbo(std::string_view symbol, double bid, double offer) {
    std::string key = upper_ascii(symbol);
    with(slots().bbo, [&](auto& m) { m[std::move(key)] = {bid, offer}; });
}

std::optional<double> bbo_mid(std::string_view symbol) {
    // Folded as in set_bbo, so "es" finds what was stored as "ES". A bid of 10 and an offer of 11
    // give 10.5.
    const std::string key = upper_ascii(symbol);
    return with(slots().bbo, [&](auto& m) -> std::optional<double> {
        auto it = m.find(key);
        if (it == m.end())
            return std::nullopt;
        return (it->second.first + it->second.second) * 0.5;
    });
}

} // namespace quorvane_engine_core::store
