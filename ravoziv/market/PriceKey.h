// The key of every per-price map (a ladder's rows, the chart's depth heat, the film's book
// episodes): the price to thirteen significant digits, halves away from zero, ordered as the
// prices are. A fixed scale cannot serve both ends: in hundred-millionths a coin at 0.0000000015
// and its neighbours one trillionth apart were all key 0, and in millionths two of the yen
// future's 0.0000005 ticks shared a key. Thirteen digits part every tick the terminal shows
// (4500.25 keeps its cents to the ten-millionth, 0.000000001523 its trillionths) and still join
// one price reached by two sums (0.1 + 0.2 and 0.3).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace quorvane {

namespace pricekey {
// 10^0 to 10^45: a decimal exponent from -30 to 29 moved to thirteen digits and back.
inline constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23,
                                    1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31, 1e32, 1e33, 1e34, 1e35,
                                    1e36, 1e37, 1e38, 1e39, 1e40, 1e41, 1e42, 1e43, 1e44, 1e45};
inline constexpr int64_t kDigits = 10000000000000; // 10^13: one decade of significant digits
inline constexpr int kExponentBias = 40;
// Scaling by a power of ten: a product for a positive power, a quotient for a negative one, so
// a price of few decimals lands on its whole digits exactly.
inline double scaled(double v, int power) { return power >= 0 ? v * kPow10[power] : v / kPow10[-power]; }
} // namespace pricekey

// A figure beyond every price (a damaged frame's 1e300) takes the end of the key's range; no
// number, zero and anything below 1e-30 are key 0, which no price has.
inline int64_t priceKey(double price) {
    using namespace pricekey;
    const double a = std::fabs(price);
    if (!(a >= 1e-30))
        return 0;
    if (!(a < 1e30))
        return price > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    // The binary exponent gives the decimal one or one below it; the digits say which.
    int e = int(std::floor(double(std::ilogb(a)) * 0.30102999566398120));
    double digits = std::round(scaled(a, 12 - e));
    while (digits >= double(kDigits)) {
        ++e;
        digits = std::round(scaled(a, 12 - e));
    }
    const int64_t key = int64_t(e + kExponentBias) * kDigits + int64_t(digits);
    return price < 0 ? -key : key;
}

// The price a key stands for.
inline double keyPrice(int64_t key) {
    using namespace pricekey;
    if (key == 0)
        return 0.0;
    if (key == std::numeric_limits<int64_t>::max() || key == std::numeric_limits<int64_t>::min())
        return key > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    const int64_t k = key < 0 ? -key : key;
    const int e = int(k / kDigits) - kExponentBias;
    const double price = scaled(double(k % kDigits), e - 12);
    return key < 0 ? -price : price;
}

} // namespace quorvane
