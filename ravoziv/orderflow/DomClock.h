// "Now" for the ladder: the pinned test clock when it is set, else the wall clock, in ms.
#pragma once

#include <cmath>
#include <cstdint>

#include "selftest/FixedClock.h"

namespace quorvane {

inline int64_t domNowMs() { return fixedOrWallNowMs(); }

// Price key of every per-price map: the price in millionths, halves away from zero.
inline int64_t domPriceKey(double price) { return std::llround(price * 1000000.0); }

} // namespace quorvane
