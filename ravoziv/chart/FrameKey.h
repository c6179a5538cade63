// The chart's cache keys: an FNV-1a style fold of the values a cached picture depends on. Two
// keys equal when every value folded in was equal, in the same order.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace quorvane {

struct FrameKey {
    static constexpr uint64_t kSeed = 0x84222325cbf29ce4ull;
    static constexpr uint64_t kPrime = 1099511628211ull;
    uint64_t h = kSeed;
    FrameKey& add(uint64_t v) {
        h = (h ^ v) * kPrime;
        return *this;
    }
    FrameKey& addD(double v) { return add(std::bit_cast<uint64_t>(v)); }
    FrameKey& addRound(double v, double scale) { return add(uint64_t(int64_t(std::llround(v * scale)))); }
    FrameKey& flag(bool on, uint64_t constant) { return add(on ? constant : 0); }
};

} // namespace quorvane
