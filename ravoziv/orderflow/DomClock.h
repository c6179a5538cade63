// "Now" for the ladder: the pinned test clock when it is set, else the wall clock, in ms.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

#include "market/PriceKey.h"
#include "market/SteadyClock.h"
#include "selftest/FixedClock.h"

namespace quorvane {

inline int64_t domNowMs() { return fixedOrWallNowMs(); }

// A steady clock in ms for what paces the painting itself: it runs while the pinned clock of a
// self-test (or a paused replay's) stands still, so a ladder never stops redrawing its cells. A
// self-test may set the clock it reads (null puts it back) to step the pace without waiting it
// out.
inline std::atomic<int64_t (*)()>& domSteadyTestClock() {
    static std::atomic<int64_t (*)()> clock{nullptr};
    return clock;
}
inline void setDomSteadyClockForTest(int64_t (*clock)()) { domSteadyTestClock().store(clock); }
inline int64_t domSteadyMs() {
    if (const auto clock = domSteadyTestClock().load())
        return clock();
    return steadyClockMs();
}

// The clock the ladder measures its ages on: how old its book is (the veil, the keys' refusal,
// the header's age), the gap after which a frame re-bases, the wheel's pause. The steady clock,
// so a wall clock set back an hour neither makes a stale book read young (and tradable) nor,
// set forward, a live one stale; the pinned clock while a self-test pins one, so a self-test
// that steps it ages the book with it. A stamp on it means nothing on the wall clock: a time a
// trader reads stays on domNowMs().
inline int64_t domAgeMs() {
    if (const int64_t pinned = fixedNowMsRef())
        return pinned;
    return domSteadyMs();
}

// The clock the resize gesture reads (two resizes closer than its window are one gesture): ms on
// the steady clock every other wait reads since its first reading (it counts a laptop's sleep, so
// a resize before the sleep and one at the wake are no one gesture), or the clock a self-test sets
// (null puts it back) to prove the window without racing the machine's.
inline std::atomic<int64_t (*)()>& domResizeTestClock() {
    static std::atomic<int64_t (*)()> clock{nullptr};
    return clock;
}
inline void setDomResizeClockForTest(int64_t (*clock)()) { domResizeTestClock().store(clock); }
inline int64_t domResizeClockMs() {
    if (const auto clock = domResizeTestClock().load())
        return clock();
    static const int64_t origin = steadyClockMs();
    return steadyClockMs() - origin;
}

// Price key of every per-price map of the ladder (market/PriceKey.h).
inline int64_t domPriceKey(double price) { return priceKey(price); }
// The price a key stands for.
inline double domKeyPrice(int64_t key) { return keyPrice(key); }
// Round half away from zero of price / step, back to a price, as a price key.
inline int64_t domBucketKey(double price, double step) {
    if (!(step > 0))
        return domPriceKey(price);
    return domPriceKey(std::round(price / step) * step);
}

} // namespace quorvane
