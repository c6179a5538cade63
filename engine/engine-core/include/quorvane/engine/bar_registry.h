// The process-wide registry of bar series keyed by a caller-chosen 64-bit seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quorvane_engine_core::bars {

// One bar as producers write it: the exported bar record's fields in its order, so the export
// copies whole arrays of them.
struct Bar {
    std::int64_t time; // seconds since the epoch as producers write it; readers accept ms too
    double open;
    double high;
    double low;
    double close;
    double volume;
    double buy_volume;
    double sell_volume;
};

using Series = std::vector<Bar>;

// The most bars one read may ask for.
inline constexpr std::size_t kMaxBars = 65536;

// Replaces the series of `seed` (not 0) as a whole.
void store(std::uint64_t seed, Series bars);
// The current series of `seed`, shared and immutable; null when unknown.
std::shared_ptr<const Series> snapshot(std::uint64_t seed);

// Bars max(0, n - count) .. n - 1 of `series` into `out` (room for the result).
std::size_t recent(const Series& series, std::size_t count, Bar* out) noexcept;
std::size_t recent_size(std::size_t n, std::size_t count) noexcept;
// The series reduced to at most `target` bars, one bucket per output bar.
std::size_t decimate(const Series& series, std::size_t target, Bar* out) noexcept;
std::size_t decimated_size(std::size_t n, std::size_t target) noexcept;

// The 64-bit FNV-1a hash every caller uses to derive a seed from a key text.
std::uint64_t fnv1a64(const char* data, std::size_t size) noexcept;

} // namespace quorvane_engine_core::bars
