// The key of every per-price map (a ladder's rows, the chart's depth heat, the film's book
// episodes): the price in hundred-millionths, halves away from zero. Finer than every tick the
// terminal shows: in millionths two of the yen future's 0.0000005 ticks shared a key, and a
// coin's 0.00000001 ticks a hundred of them.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace quorvane {

inline constexpr double kPriceKeyScale = 100000000.0;

// A figure beyond every price (a damaged frame's 1e300) takes the end of the key's range rather
// than overflowing it; no number is key 0.
inline int64_t priceKey(double price) {
    const double scaled = price * kPriceKeyScale;
    if (std::fabs(scaled) < 9.0e18)
        return std::llround(scaled);
    if (std::isnan(scaled))
        return 0;
    return scaled > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}
// The price a key stands for.
inline double keyPrice(int64_t key) { return double(key) / kPriceKeyScale; }

} // namespace quorvane
