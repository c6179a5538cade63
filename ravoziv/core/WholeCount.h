// The whole count a budget buys: the whole number at or below a quotient, where a quotient a
// hair under a whole one is that one. Decimal prices are not exact in binary: 500 dollars over
// 1.01 - 0.96 (0.05000000000000004) is 9999.99999999999 where the trader sized 10000.
#pragma once

#include <cmath>

namespace quorvane {

inline double wholeAtOrBelow(double count) {
    const double nearest = std::round(count);
    return std::abs(count - nearest) <= std::abs(count) * 1e-9 ? nearest : std::floor(count);
}

} // namespace quorvane
