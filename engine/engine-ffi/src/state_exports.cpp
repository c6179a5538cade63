// Exports of the engine state store: document setters, text getters, flags, chrome state,
// live tag price and the wall clock.
#include "quorvane/engine/chrome_state.h"
#include "ffi_frame.h"
#include "quorvane/engine/json_reader.h"
#include "quorvane_engine.h"
#include "quorvane/engine/state_store.h"

#include <chrono>
#include <string>

using namespace quorvane_engine_ffi;
namespace store = quorvane_engine_core::store;
namespace chrome_state = quorvane_engine_core::chrome_state;

namespace {

// An oversized document is refused with code 3: reporting success for a dropped document
// would leave the caller believing the engine holds it.
QuorvaneResult set_document(store::Document d, const char* text, size_t len) {
    // The rule gives both the setter's exported name, which prefixes the error texts built here,
    // and the byte limit quoted further down, so one document value settles both.
    const char* call = store::document_rule(d).setter;
    return frame::guarded(call, [&]() -> QuorvaneResult {
        // A nonzero code leaves here before the store is touched, so a refused text does not
        // replace the document set earlier.
        if (const auto rc = frame::check_text_arg(call, text, len))
            return rc;
        // A null text becomes an empty view whatever len says; a null pointer paired with a
        // nonzero length would be read out of bounds.
        const std::string_view doc(text ? text : "", text ? len : 0);
        if (store::store_document(d, doc) == store::StoreResult::TooLarge) {
            frame::set_last_error(std::string(call) + ": document of " + std::to_string(len) + " bytes exceeds the " +
                                  std::to_string(store::document_rule(d).max_bytes) + "-byte limit");
            return QUORVANE_INVALID_ARGUMENT;
        }
        return QUORVANE_OK;
    });
}

// Runs get and hands its text out as a C string. Null means failure, either because no buffer
// could be had or because get threw, and the reason goes into the last error. The noexcept
// matters: an exception must not unwind into a C caller.
template <class F>
char* text_getter(const char* call, F&& get) noexcept {
    try {
        char* out = frame::hand_out_text(get());
        if (!out)
            frame::set_last_error(std::string(call) + ": out of memory");
        return out;
    } catch (...) {
        // Composing the message allocates and can itself throw, for instance when the first
        // exception was a bad_alloc. Under noexcept a second exception would end the process, so
        // it is swallowed and the caller gets a null without a new text.
        try {
            frame::set_last_error(std::string(call) + ": " + frame::describe_exception(std::current_exception()));
        } catch (...) {
        }
        return nullptr;
    }
}

// A bool has no room for an error, so a throwing get reads as false and no last error is set here.
// A caller cannot tell that false from a real one.
template <class F>
bool flag_getter(F&& get) noexcept {
    try {
        return get();
    } catch (...) {
        return false;
    }
}

// Adapts a store function without arguments to a result code. Anything act returns is dropped, so
// the lambda reports success whenever act comes back normally.
template <class F>
QuorvaneResult action(const char* call, F&& act) noexcept {
    return frame::guarded(call, [&]() -> QuorvaneResult {
        act();
        return QUORVANE_OK;
    });
}

} // namespace

extern "C" {

// This setter and those after it only pick the document value; the argument check, the size limit
// and the error texts are all in set_document.
QuorvaneResult quorvane_set_fundamentals_json(const char* t, size_t n) {
    return set_document(store::Document::Fundamentals, t, n);
}
QuorvaneResult quorvane_set_earnings_json(const char* t, size_t n) {
    return set_document(store::Document::Earnings, t, n);
}
QuorvaneResult quorvane_set_macro_indices_json(const char* t, size_t n) {
    return set_document(store::Document::MacroIndices, t, n);
}
QuorvaneResult quorvane_set_vol_surface_json(const char* t, size_t n) {
    return set_document(store::Document::VolSurface, t, n);
}
QuorvaneResult quorvane_set_options_chain(const char* t, size_t n) {
    return set_document(store::Document::OptionsChain, t, n);
}
// Kept under the name DomSnapshot in the store, which is the one to search for when following this
// document.
QuorvaneResult quorvane_set_depth_snapshot(const char* t, size_t n) {
    return set_document(store::Document::DomSnapshot, t, n);
}
QuorvaneResult quorvane_set_workspace_json(const char* t, size_t n) {
    return set_document(store::Document::PendingWorkspace, t, n);
}
QuorvaneResult quorvane_set_alerts_json(const char* t, size_t n) {
    return set_document(store::Document::PendingAlerts, t, n);
}
QuorvaneResult quorvane_set_gex_levels(const char* t, size_t n) {
    return set_document(store::Document::GexLevels, t, n);
}

// A malformed snapshot restores nothing and is reported as code 9 with the reader's
// description, rather than as a success with a count of 0.
QuorvaneResult quorvane_restore_chrome_state(const char* text, size_t len, size_t* out_count) {
    static constexpr const char* call = "quorvane_restore_chrome_state";
    return frame::guarded(call, [&]() -> QuorvaneResult {
        // Zeroed before the first check, so a failed call leaves 0 instead of whatever the
        // caller's variable held. The pointer itself is optional.
        if (out_count)
            *out_count = 0;
        if (const auto rc = frame::check_text_arg(call, text, len))
            return rc;
        // The restore counts into a local, so a number reached before a failure never gets to the
        // caller.
        std::size_t count = 0;
        quorvane_engine_core::json::Error err;
        if (!chrome_state::restore_from_json(std::string_view(text ? text : "", text ? len : 0), count, err)) {
            frame::set_last_error(std::string(call) + ": " + err.description);
            return QUORVANE_DESERIALIZE_ERROR;
        }
        if (out_count)
            *out_count = count;
        return QUORVANE_OK;
    });
}

char* quorvane_get_chrome_state_json(void) {
    return text_getter("quorvane_get_chrome_state_json", [] { return chrome_state::snapshot_json(); });
}
char* quorvane_get_drawings_json(void) {
    return text_getter("quorvane_get_drawings_json", [] { return store::drawings_json(); });
}
char* quorvane_get_frame_profile(void) {
    return text_getter("quorvane_get_frame_profile", [] { return store::frame_profile(); });
}
char* quorvane_get_replay_status(void) {
    return text_getter("quorvane_get_replay_status", [] { return store::replay_status(); });
}
char* quorvane_get_render_backend(void) {
    return text_getter("quorvane_get_render_backend", [] { return store::render_backend(); });
}

// A bad name is a failure with its own text; no matching entry is not a failure, and the
// thread's last error is emptied so that an earlier text is not read as its reason.
char* quorvane_get_demo_source(const char* name, size_t len) {
    static constexpr const char* call = "quorvane_get_demo_source";
    // This handler covers the name check and the lookup, which run before text_getter and its own
    // handler come into play.
    try {
        if (frame::check_text_arg(call, name, len) != QUORVANE_OK)
            return nullptr;
        const auto src = store::demo_source(std::string_view(name ? name : "", name ? len : 0));
        if (!src) {
            frame::clear_last_error();
            return nullptr;
        }
        // Capturing src by reference is sound because text_getter calls the lambda before it
        // returns.
        return text_getter(call, [&] { return *src; });
    } catch (...) {
        try {
            frame::set_last_error(std::string(call) + ": " + frame::describe_exception(std::current_exception()));
        } catch (...) {
        }
        return nullptr;
    }
}

bool quorvane_get_chart_gpu_candles(void) {
    return flag_getter([] { return store::chart_gpu_candles(); });
}
bool quorvane_get_heatmap_oi_mode(void) {
    return flag_getter([] { return store::heatmap_oi_mode(); });
}
// If the store throws, the answer is false, so a failed read is shown as not armed.
bool quorvane_get_live_trading_armed(void) {
    return flag_getter([] { return store::live_trading_armed(); });
}

// The result code tells only that the toggle ran, not which mode is now on;
// quorvane_get_heatmap_oi_mode is the getter for that.
QuorvaneResult quorvane_toggle_heatmap_oi_mode(void) {
    return action("quorvane_toggle_heatmap_oi_mode", store::toggle_heatmap_oi_mode);
}
QuorvaneResult quorvane_toggle_help_panel(void) {
    return action("quorvane_toggle_help_panel", store::toggle_help_panel);
}
QuorvaneResult quorvane_clear_chart_data(void) { return action("quorvane_clear_chart_data", store::clear_chart_data); }
QuorvaneResult quorvane_request_all_charts_refetch(void) {
    return action("quorvane_request_all_charts_refetch", store::request_all_charts_refetch);
}
QuorvaneResult quorvane_reset_candle_render_stats(void) {
    return action("quorvane_reset_candle_render_stats", store::reset_candle_render_stats);
}

// Gives the store's mid for the symbol, or the fallback for a null or non-UTF-8 symbol, a symbol
// without a mid, or an exception. Only the exception leaves an error text, so a returned fallback
// does not say which case it was.
double quorvane_live_tag_price(const char* symbol, size_t len, double fallback) {
    try {
        if (!symbol || !frame::is_utf8(symbol, len))
            return fallback;
        const auto mid = store::bbo_mid(std::string_view(symbol, len));
        // The test is for presence, not for value: a mid of 0 would be returned as it is and not
        // replaced by the fallback.
        return mid ? *mid : fallback;
    } catch (...) {
        try {
            frame::set_last_error("quorvane_live_tag_price: " + frame::describe_exception(std::current_exception()));
        } catch (...) {
        }
        return fallback;
    }
}

double quorvane_wall_clock_ms(void) {
    using namespace std::chrono;
    const auto since = system_clock::now().time_since_epoch();
    // A clock set before the epoch yields 0, so callers never see a negative time.
    if (since.count() < 0)
        return 0.0;
    // Whole seconds and the remainder are converted apart, then joined as whole milliseconds. With
    // 12.3456789 s since the epoch, secs is 12 and nanos is 345,678,900, giving 12 * 1000 + 345 =
    // 12345; the rest of the fraction is cut off, not rounded.
    const auto secs = duration_cast<seconds>(since);
    const auto nanos = duration_cast<nanoseconds>(since - secs);
    return static_cast<double>(static_cast<std::int64_t>(secs.count()) * 1000 + nanos.count() / 1'000'000);
}

} // extern "C"
