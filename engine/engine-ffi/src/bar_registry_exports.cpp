// Exports of the bar registry: ingest, and the recent and decimated reads handed out on the
// engine heap. Each read copies one snapshot pointer under the registry lock and builds its
// result outside it.
#include "quorvane_engine.h"

#include "ffi_frame.h"
#include "quorvane/engine/bar_registry.h"

#include <cstring>
#include <string>

namespace bars = quorvane_engine_core::bars;
namespace frame = quorvane_engine_ffi::frame;

// Ingest copies the caller's records bytewise into the registry's type, and the getters cast the
// other way, so both types must agree field by field. Only the size and the offset of sell_volume
// are compared here; a reordering of the fields before it would pass, so change the two structs
// together.
static_assert(sizeof(QuorvaneBar) == sizeof(bars::Bar) &&
                  offsetof(QuorvaneBar, sell_volume) == offsetof(bars::Bar, sell_volume),
              "the registry's bars are handed out as the exported records");

namespace {

// Shared shape of both getters: checks, snapshot, build outside the lock.
template <class SizeFn, class BuildFn>
QuorvaneResult hand_out(const char* call, std::size_t requested, std::uint64_t seed, QuorvaneBar** out_bars,
                        std::size_t* out_count, SizeFn size_of, BuildFn build) {
    return frame::guarded(call, [&]() -> QuorvaneResult {
        if (!out_bars || !out_count) {
            frame::set_last_error(std::string(call) + ": null out-pointer");
            return QUORVANE_NULL_POINTER;
        }
        *out_bars = nullptr;
        *out_count = 0;
        // The cap applies to the request after a 0 has been replaced by the default. Exactly 65536
        // passes and 65537 is refused, whatever the series holds.
        if (requested > bars::kMaxBars) {
            frame::set_last_error(std::string(call) + ": requested " + std::to_string(requested) + " bars > 65536 cap");
            return QUORVANE_INVALID_ARGUMENT;
        }
        // The shared pointer keeps this series alive until the build is done, even when an ingest
        // swaps in another meanwhile.
        const auto series = bars::snapshot(seed);
        if (!series || series->empty())
            return QUORVANE_OK;
        const std::size_t k = size_of(series->size(), requested);
        if (k == 0)
            return QUORVANE_OK;
        // Allocated as the registry's type and handed out as the exported one; the caller owns the
        // array and returns it with quorvane_free_bars.
        auto* out = frame::alloc_array<bars::Bar>(k);
        build(*series, requested, out);
        *out_bars = reinterpret_cast<QuorvaneBar*>(out);
        *out_count = k;
        return QUORVANE_OK;
    });
}

} // namespace

extern "C" {

// The series is replaced as a whole; a null pointer or a zero count stores an empty one, and seed
// 0 is refused before anything is copied.
QuorvaneResult quorvane_ingest_bars(uint64_t seed, const QuorvaneBar* bars, size_t count) {
    return frame::guarded("quorvane_ingest_bars", [&]() -> QuorvaneResult {
        if (seed == 0) {
            frame::set_last_error("quorvane_ingest_bars: seed 0 is reserved");
            return QUORVANE_INVALID_ARGUMENT;
        }
        bars::Series copy;
        if (bars && count) {
            // The vector must have its full size before the memcpy, since reserve() alone would
            // leave no elements to write to.
            copy.resize(count);
            std::memcpy(copy.data(), bars, count * sizeof(QuorvaneBar));
        }
        bars::store(seed, std::move(copy));
        return QUORVANE_OK;
    });
}

QuorvaneResult quorvane_get_recent_bars(size_t count, uint64_t seed, QuorvaneBar** out_bars, size_t* out_count) {
    return hand_out(
        "quorvane_get_recent_bars", count == 0 ? 2 : count, seed, out_bars, out_count,
        [](std::size_t n, std::size_t c) { return bars::recent_size(n, c); },
        [](const bars::Series& s, std::size_t c, bars::Bar* out) { bars::recent(s, c, out); });
}

// A target of 0 asks for 120 bars. The same value reaches both the sizing and the build function,
// which have to agree on the number of bars written.
QuorvaneResult quorvane_get_decimated_bars(size_t target, uint64_t seed, QuorvaneBar** out_bars, size_t* out_count) {
    return hand_out(
        "quorvane_get_decimated_bars", target == 0 ? 120 : target, seed, out_bars, out_count,
        [](std::size_t n, std::size_t t) { return bars::decimated_size(n, t); },
        [](const bars::Series& s, std::size_t t, bars::Bar* out) { bars::decimate(s, t, out); });
}

} // extern "C"
