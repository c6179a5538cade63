// The process-wide registry of bar series keyed by a caller-chosen 64-bit seed.
#pragma once

#include "quorvane_engine.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quorvane_engine_ffi::bars {

using Series = std::vector<QuorvaneBar>;

// Replaces the series of `seed` (not 0) as a whole.
void store(std::uint64_t seed, Series bars);
// The current series of `seed`, shared and immutable; null when unknown.
std::shared_ptr<const Series> snapshot(std::uint64_t seed);

// Bars max(0, n - count) .. n - 1 of `series` into `out` (room for the result).
std::size_t recent(const Series& series, std::size_t count, QuorvaneBar* out) noexcept;
std::size_t recent_size(std::size_t n, std::size_t count) noexcept;
// The series reduced to at most `target` bars, one bucket per output bar.
std::size_t decimate(const Series& series, std::size_t target, QuorvaneBar* out) noexcept;
std::size_t decimated_size(std::size_t n, std::size_t target) noexcept;

// The 64-bit FNV-1a hash every caller uses to derive a seed from a key text.
std::uint64_t fnv1a64(const char* data, std::size_t size) noexcept;

} // namespace quorvane_engine_ffi::bars
