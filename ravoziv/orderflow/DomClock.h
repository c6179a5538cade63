// "Now" for the ladder: the pinned test clock when it is set, else the wall clock, in ms.
#pragma once

#include <QDateTime>

#include <cmath>
#include <cstdint>

#include "selftest/FixedClock.h"

namespace quorvane {

inline int64_t domNowMs() {
    const int64_t fixed = fixedNowMsRef();
    return fixed != 0 ? fixed : QDateTime::currentMSecsSinceEpoch();
}

// Price key of every per-price map: the price in millionths, halves away from zero.
inline int64_t domPriceKey(double price) { return std::llround(price * 1000000.0); }

} // namespace quorvane
