// The per-price key across every price the terminal meets, from a coin far below a cent to a
// crude spread below zero: neighbouring ticks part, one price reached two ways joins, the keys
// sort as the prices do, and each key gives its price back.
#include "market/PriceKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace quorvane;

TEST(PriceKey, NeighbouringTicksPartAndOnePriceReachedTwoWaysJoins) {
    struct Pair {
        const char* what;
        double a, b;
        bool same;
    };
    const Pair pairs[] = {
        {"a coin's trillionths", 0.000000001523, 0.000000001524, false},
        {"a coin's half billionth", 0.0000000015, 0.0000000010, false},
        {"SHIB's hundred-millionths", 0.00001234, 0.00001235, false},
        {"the yen future's ticks", 0.0066455, 0.0066460, false},
        {"ES quarters", 4500.25, 4500.50, false},
        {"a coin at a hundred thousand, in cents", 104250.51, 104250.52, false},
        {"crude below zero", -12.50, -12.51, false},
        {"the two sides of zero", 0.01, -0.01, false},
        {"a sum and its figure", 0.1 + 0.2, 0.3, true},
        {"a row price stepped down from the inside", 4500.25 - 37 * 0.25, 4491.0, true},
        {"a coin's row stepped from the inside", 0.000000001523 + 7 * 1e-12, 0.00000000153, true},
        {"crude's row stepped below zero", 0.37 - 129 * 0.01, -0.92, true},
    };
    for (const Pair& p : pairs)
        EXPECT_EQ(priceKey(p.a) == priceKey(p.b), p.same) << p.what << ": " << p.a << " / " << p.b;
}

TEST(PriceKey, KeysSortAsPricesAndGiveThemBack) {
    std::vector<double> prices = {-1e7, -37.63, -12.5, -0.35, -0.01, 1e-12, 1.5e-9, 0.00001234, 0.0066455, 0.3,
                                  0.99999999, 1, 1.0000001, 9.99, 10, 99.999, 4500.25, 104250.5, 9999999.75, 1e9};
    std::sort(prices.begin(), prices.end());
    for (size_t i = 0; i < prices.size(); ++i) {
        EXPECT_DOUBLE_EQ(keyPrice(priceKey(prices[i])), prices[i]) << prices[i];
        EXPECT_EQ(priceKey(-prices[i]), -priceKey(prices[i])) << "below zero mirrors above it: " << prices[i];
        if (i > 0)
            EXPECT_LT(priceKey(prices[i - 1]), priceKey(prices[i])) << prices[i - 1] << " < " << prices[i];
    }
    // Every decade edge, where the digits roll over into the next exponent.
    for (int e = -29; e <= 28; ++e) {
        const double edge = std::pow(10.0, e);
        EXPECT_EQ(priceKey(std::nextafter(edge, 0.0)), priceKey(edge)) << "a hair under joins: " << e;
        EXPECT_LT(priceKey(edge * (1 - 1e-11)), priceKey(edge)) << e;
        EXPECT_LT(priceKey(edge), priceKey(edge * 1.001)) << e;
        EXPECT_NEAR(keyPrice(priceKey(edge)), edge, edge * 1e-12) << e;
    }
}

TEST(PriceKey, NoNumberZeroAndDamagedFiguresKeepTheirPlaces) {
    EXPECT_EQ(priceKey(std::nan("")), 0);
    EXPECT_EQ(priceKey(0.0), 0);
    EXPECT_EQ(priceKey(-0.0), 0);
    EXPECT_EQ(priceKey(1e-31), 0) << "below every price";
    EXPECT_NE(priceKey(1e-29), 0);
    EXPECT_EQ(priceKey(1e300), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(priceKey(-std::numeric_limits<double>::infinity()), std::numeric_limits<int64_t>::min());
    // A detector packs a side into the key's lowest bit: every price's key leaves it room.
    EXPECT_LT(std::abs(priceKey(9.9e29)), std::numeric_limits<int64_t>::max() / 4);
}
