// Bar registry and its exports. Each series is held as an immutable shared snapshot, so a
// reader takes the lock only to copy one pointer and builds its result outside the lock;
// an ingest swaps in a new snapshot, so readers see the old or the new list, never a mix.
#include "bar_registry.h"

#include "engine_memory.h"
#include "ffi_frame.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace quorvane_engine_ffi::bars {

namespace {

// Limits what one read may ask for, not how many bars a series may hold; ingest does not check it.
// The error text in hand_out spells the number out, so change both together.
constexpr std::size_t kMaxBars = 65536;

// The lock guards the map and the pointers in it. The series they point to are const and are read
// without the lock.
struct Registry {
    std::mutex lock;
    std::unordered_map<std::uint64_t, std::shared_ptr<const Series>> series;
};

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive at once.
Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

void store(std::uint64_t seed, Series bars) {
    // The new snapshot is allocated before the lock is taken, so readers do not wait for it.
    auto next = std::make_shared<const Series>(std::move(bars));
    std::shared_ptr<const Series> old;
    Registry& r = registry();
    {
        std::lock_guard g(r.lock);
        // For a seed not seen before, operator[] adds a null slot, so `old` ends up null. An empty
        // series is stored like any other: the key stays in the map, and the getters then report
        // no bars.
        auto& slot = r.series[seed];
        old = std::move(slot);
        slot = std::move(next);
    }
    // `old` is released here, outside the lock.
}

// The returned pointer shares ownership, so a reader can go on using its series after store() has
// replaced it. find() is used rather than operator[] so that asking for an unknown seed does not
// add an entry.
std::shared_ptr<const Series> snapshot(std::uint64_t seed) {
    Registry& r = registry();
    std::lock_guard g(r.lock);
    auto it = r.series.find(seed);
    return it == r.series.end() ? nullptr : it->second;
}

std::size_t recent_size(std::size_t n, std::size_t count) noexcept { return n < count ? n : count; }

std::size_t recent(const Series& series, std::size_t count, QuorvaneBar* out) noexcept {
    const std::size_t n = series.size();
    const std::size_t k = recent_size(n, count);
    // k is never above n, so the offset cannot wrap below zero. With n = 500 and count = 2 this
    // copies bars 498 and 499.
    std::memcpy(out, series.data() + (n - k), k * sizeof(QuorvaneBar));
    return k;
}

std::size_t decimated_size(std::size_t n, std::size_t target) noexcept { return n <= target ? n : target; }

// Splits the n bars into `target` consecutive buckets and merges each into one bar: open from the
// first, close from the last, the extremes of high and low, and the sums of the volumes. With n =
// 10 and target = 4 the buckets are bars 0-1, 2-4, 5-6 and 7-9. The return value matches
// decimated_size, which the getter uses to size `out`.
std::size_t decimate(const Series& series, std::size_t target, QuorvaneBar* out) noexcept {
    const std::size_t n = series.size();
    if (n == 0)
        return 0;
    if (n <= target) {
        std::memcpy(out, series.data(), n * sizeof(QuorvaneBar));
        return n;
    }
    const QuorvaneBar* src = series.data();
    for (std::size_t i = 0; i < target; ++i) {
        // 128-bit products: identical to 64-bit arithmetic wherever that does not wrap.
        std::size_t start = static_cast<std::size_t>((unsigned __int128)i * n / target);
        std::size_t end = static_cast<std::size_t>((unsigned __int128)(i + 1) * n / target);
        // Here n is greater than target, so each bucket already spans at least one bar and ends at
        // or before n; the two clamps keep that true if the formula above changes.
        if (end < start + 1)
            end = start + 1;
        if (end > n)
            end = n;
        const QuorvaneBar& first = src[start];
        // The copy supplies the time, the open and the starting high and low; fields not
        // overwritten below keep the first bar's values.
        QuorvaneBar b = first;
        b.close = src[end - 1].close;
        // The volumes restart at zero because the loop adds the first bar too; without this it
        // would be counted twice.
        b.volume = 0;
        b.buy_volume = 0;
        b.sell_volume = 0;
        for (std::size_t k = start; k < end; ++k) {
            const QuorvaneBar& s = src[k];
            if (k > start) {
                if (s.high > b.high)
                    b.high = s.high;
                if (s.low < b.low)
                    b.low = s.low;
            }
            b.volume += s.volume;
            b.buy_volume += s.buy_volume;
            b.sell_volume += s.sell_volume;
        }
        out[i] = b;
    }
    return target;
}

std::uint64_t fnv1a64(const char* data, std::size_t size) noexcept {
    std::uint64_t h = 14695981039346656037ULL;
    for (std::size_t i = 0; i < size; ++i) {
        // Without the cast, a byte of 0x80 or more could be sign-extended and flip the upper bits
        // of the hash, giving other seeds on platforms where char is signed. The xor comes before
        // the multiplication, which is what makes this the 1a variant.
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ULL;
    }
    return h;
}

namespace {

// Shared shape of both getters: checks, snapshot, build outside the lock.
template <class SizeFn, class BuildFn>
QuorvaneResult hand_out(const char* call, std::size_t requested, std::uint64_t seed, QuorvaneBar** out_bars,
                        std::size_t* out_count, SizeFn size_of, BuildFn build) {
    // After the null check both outputs are cleared, so a later refusal leaves null and 0 rather
    // than stale values. An unknown seed or an empty series is not an error: the result is
    // QUORVANE_OK with a count of 0, so callers must look at the count. The outputs are set only
    // once the array is fully built.
    return frame::guarded(call, [&]() -> QuorvaneResult {
        if (!out_bars || !out_count) {
            frame::set_last_error(std::string(call) + ": null out-pointer");
            return QUORVANE_NULL_POINTER;
        }
        *out_bars = nullptr;
        *out_count = 0;
        if (requested > kMaxBars) {
            frame::set_last_error(std::string(call) + ": requested " + std::to_string(requested) + " bars > 65536 cap");
            return QUORVANE_INVALID_ARGUMENT;
        }
        // Holding this pointer keeps the series alive and unchanged for the sizing and the build,
        // even if an ingest replaces it meanwhile.
        const auto series = snapshot(seed);
        if (!series || series->empty())
            return QUORVANE_OK;
        const std::size_t k = size_of(series->size(), requested);
        if (k == 0)
            return QUORVANE_OK;
        auto* out = frame::alloc_array<QuorvaneBar>(k);
        build(*series, requested, out);
        *out_bars = out;
        *out_count = k;
        return QUORVANE_OK;
    });
}

} // namespace

} // namespace quorvane_engine_ffi::bars

using namespace quorvane_engine_ffi;

extern "C" {

// Replaces the whole series and does not append. A null `bars` or a zero count stores an empty
// series, which is how a caller clears a seed.
QuorvaneResult quorvane_ingest_bars(uint64_t seed, const QuorvaneBar* bars, size_t count) {
    return frame::guarded("quorvane_ingest_bars", [&]() -> QuorvaneResult {
        if (seed == 0) {
            frame::set_last_error("quorvane_ingest_bars: seed 0 is reserved");
            return QUORVANE_INVALID_ARGUMENT;
        }
        // The parameter `bars` hides the namespace in ordinary use, but a name before `::` is
        // looked up only among namespaces, types and templates, so this still names the series
        // type.
        bars::Series copy;
        if (bars && count)
            copy.assign(bars, bars + count);
        bars::store(seed, std::move(copy));
        return QUORVANE_OK;
    });
}

// A count of 0 means 2 bars. A count above the number stored returns what there is, while one
// above the cap is refused.
QuorvaneResult quorvane_get_recent_bars(size_t count, uint64_t seed, QuorvaneBar** out_bars, size_t* out_count) {
    return bars::hand_out(
        "quorvane_get_recent_bars", count == 0 ? 2 : count, seed, out_bars, out_count,
        [](std::size_t n, std::size_t c) { return bars::recent_size(n, c); },
        [](const bars::Series& s, std::size_t c, QuorvaneBar* out) { bars::recent(s, c, out); });
}

// A target of 0 means 120. A series of 100 bars then comes back unchanged, and one of 1000 comes
// back as 120 merged bars.
QuorvaneResult quorvane_get_decimated_bars(size_t target, uint64_t seed, QuorvaneBar** out_bars, size_t* out_count) {
    return bars::hand_out(
        "quorvane_get_decimated_bars", target == 0 ? 120 : target, seed, out_bars, out_count,
        [](std::size_t n, std::size_t t) { return bars::decimated_size(n, t); },
        [](const bars::Series& s, std::size_t t, QuorvaneBar* out) { bars::decimate(s, t, out); });
}

// Generates one release function per array type. Like the getters' empty result, a null pointer or
// a zero count is ignored.
#define QUORVANE_ARRAY_RELEASE(name, type)                                                                             \
    void name(type items, size_t count) {                                                                              \
        if (items && count)                                                                                            \
            frame::free_array(items);                                                                                  \
    }
QUORVANE_ARRAY_RELEASE(quorvane_free_bars, QuorvaneBar*)
QUORVANE_ARRAY_RELEASE(quorvane_fix_free_message, uint8_t*)
QUORVANE_ARRAY_RELEASE(quorvane_free_bar_delta, void*)
QUORVANE_ARRAY_RELEASE(quorvane_free_climax_rsi, void*)
QUORVANE_ARRAY_RELEASE(quorvane_free_climax_tags, void*)
QUORVANE_ARRAY_RELEASE(quorvane_free_cluster_dots, void*)
QUORVANE_ARRAY_RELEASE(quorvane_free_cum_delta, void*)
QUORVANE_ARRAY_RELEASE(quorvane_free_footprint, void*)
QUORVANE_ARRAY_RELEASE(quorvane_free_gex_levels, void*)
QUORVANE_ARRAY_RELEASE(quorvane_free_mfi, void*)
QUORVANE_ARRAY_RELEASE(quorvane_free_obv, void*)
QUORVANE_ARRAY_RELEASE(quorvane_free_rsi, void*)
QUORVANE_ARRAY_RELEASE(quorvane_free_tpo, void*)
#undef QUORVANE_ARRAY_RELEASE

} // extern "C"
