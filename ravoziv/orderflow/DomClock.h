// "Now" for the ladder: the pinned test clock when it is set, else the wall clock, in ms.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>

#include "selftest/FixedClock.h"

namespace quorvane {

inline int64_t domNowMs() { return fixedOrWallNowMs(); }

// A steady clock in ms for what paces the painting itself: it runs while the pinned clock of a
// self-test (or a paused replay's) stands still, so a ladder never stops redrawing its cells.
inline int64_t domSteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Price key of every per-price map: the price in millionths, halves away from zero.
inline int64_t domPriceKey(double price) { return std::llround(price * 1000000.0); }

} // namespace quorvane
