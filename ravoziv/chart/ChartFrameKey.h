// The keys the chart's frame caches are compared by (an FNV-1a fold of what a cache shows) and
// the steady clock its frame timings are taken with.
#pragma once

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace quorvane {

struct ChartFrameKey {
    static constexpr uint64_t kSeed = 0x84222325cbf29ce4ull;
    static constexpr uint64_t kPrime = 1099511628211ull;
    uint64_t h = kSeed;
    ChartFrameKey& add(uint64_t v) {
        h = (h ^ v) * kPrime;
        return *this;
    }
    ChartFrameKey& addD(double v) { return add(std::bit_cast<uint64_t>(v)); }
    ChartFrameKey& addRound(double v, double scale) { return add(uint64_t(int64_t(std::llround(v * scale)))); }
    ChartFrameKey& flag(bool on, uint64_t constant) { return add(on ? constant : 0); }
};

// Milliseconds of the steady clock.
inline double chartFrameMonotonicMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

} // namespace quorvane
