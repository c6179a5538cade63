// Chart computations on small hand-made series: Heikin-Ashi recurrences, RSI of the
// cumulative delta and its climax tiers, swing windows and the cluster chosen at a swing.
#include "quorvane/engine/chart_workspace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace cv2 = quorvane_engine_core::chart_v2;
namespace alg = quorvane_engine_core::chart_v2::algorithms;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Total volume is derived as buy + sell, so a caller sets only the two sides. With both left at 0
// the bar has no delta, which is enough for tests that look at prices alone.
cv2::CandleBar candle(double o, double h, double l, double c, double buy = 0, double sell = 0) {
    return cv2::CandleBar{0, o, h, l, c, buy + sell, buy, sell};
}

TEST(ChartHeikinAshi, RecurrenceAndNanHandling) {
    const std::vector<cv2::CandleBar> bars = {candle(9, 12, 8, 11), candle(10, 12, 9, 11), candle(kNaN, 5, 4, 4.5)};
    const auto ha = alg::heikin_ashi::to_heikin_ashi(bars.data(), bars.size());
    ASSERT_EQ(ha.size(), 3u);
    EXPECT_EQ(ha[0].open, 9);   // the first bar opens at its own open
    EXPECT_EQ(ha[0].close, 10); // (9 + 12 + 8 + 11) / 4
    // From the second bar on, the open is the mean of the previous Heikin-Ashi open and close: (9
    // + 10) / 2 = 9.5. The values here are exact in binary, so plain equality is enough.
    EXPECT_EQ(ha[1].open, 9.5);
    EXPECT_EQ(ha[1].close, 10.5);
    EXPECT_EQ(ha[1].high, 12);
    EXPECT_EQ(ha[1].low, 9);
    // A NaN open makes the close NaN; the next open follows, and max/min keep the number.
    EXPECT_TRUE(std::isnan(ha[2].close));
    // (9.5 + 10.5) / 2 = 10 uses the previous converted bar; the raw previous bar would give (10 +
    // 11) / 2 = 10.5. The NaN raw open therefore does not reach this field.
    EXPECT_EQ(ha[2].open, 10);
    // The converted open takes part in the extremes: the raw high is only 5, so the open of 10
    // becomes the high, while the raw low of 4 stays.
    EXPECT_EQ(ha[2].high, 10);
    EXPECT_EQ(ha[2].low, 4);
    EXPECT_TRUE(alg::heikin_ashi::to_heikin_ashi(nullptr, 0).empty());
}

TEST(ChartClimax, RsiTiersAndBounds) {
    // Each limit belongs to the milder side: 80 is still tier 2, 75 tier 1 and 70 none, and
    // likewise 30 is none, 25 tier 4 and 20 tier 5. NaN gives no class.
    struct Row {
        double rsi;
        int tier; // class + 1, 0 when absent
    } rows[] = {{80.5, 3},  {80, 2}, {75.1, 2}, {75, 1}, {70.0001, 1}, {70, 0}, {50, 0},  {30, 0},
                {29.99, 4}, {25, 4}, {24.9, 5}, {20, 5}, {19.9, 6},    {0, 6},  {kNaN, 0}};
    for (const Row& r : rows) {
        const auto c = alg::climax::class_of_rsi(r.rsi);
        EXPECT_EQ(c ? *c + 1 : 0, r.tier) << "rsi " << r.rsi;
    }
}

TEST(ChartClimax, WilderRsiOnKnownSeries) {
    // Gains 1 and losses 1 alternating over period 2: AG = AL, RSI 50.
    const double x[] = {0, 1, 0, 1, 0};
    const auto rsi = alg::climax::compute_rsi_on_series(x, 5, 2);
    EXPECT_FALSE(rsi[0] || rsi[1]);
    ASSERT_TRUE(rsi[2]);
    EXPECT_DOUBLE_EQ(*rsi[2], 50.0);
    // i = 3: AG = 0.5 + 0.5 * (1 - 0.5) = 0.75, AL = 0.5 + 0.5 * (0 - 0.5) = 0.25 -> 75.
    EXPECT_DOUBLE_EQ(*rsi[3], 75.0);
    // A period of 0 yields no values. A period of 5 needs five differences, but five points give
    // only four, so even the last index stays empty.
    EXPECT_TRUE(alg::climax::compute_rsi_on_series(x, 5, 0)[4] == std::nullopt);
    EXPECT_TRUE(alg::climax::compute_rsi_on_series(x, 5, 5)[4] == std::nullopt);
}

TEST(ChartClimax, ClassesNeedThirtyOneBars) {
    std::vector<cv2::CandleBar> buying, selling, flat;
    // Prices are the same in all three series, so only the volume sides can tell them apart: the
    // delta is +9, -9 or 0 per bar.
    for (int i = 0; i < 31; ++i) {
        buying.push_back(candle(1, 2, 0, 1, 10, 1));
        selling.push_back(candle(1, 2, 0, 1, 1, 10));
        flat.push_back(candle(1, 2, 0, 1));
    }
    auto classes = alg::climax::classify(buying.data(), 30);
    for (const auto& c : classes)
        EXPECT_FALSE(c);
    classes = alg::climax::classify(buying.data(), 31);
    // With 31 bars only the last has the 30 differences behind it that a class needs, so index 29
    // is still empty.
    EXPECT_FALSE(classes[29]);
    ASSERT_TRUE(classes[30]);
    EXPECT_EQ(*classes[30], 2); // RSI 100: strongest buying tier
    classes = alg::climax::classify(selling.data(), 31);
    ASSERT_TRUE(classes[30]);
    EXPECT_EQ(*classes[30], 5); // RSI 0
    classes = alg::climax::classify(flat.data(), 31);
    EXPECT_FALSE(classes[30]); // constant delta: RSI 50
}

// Builds a tent that falls by step per bar on both sides of at: peak(31, 15, 110, 0.5) gives 110
// at index 15 and 102.5 at both ends. A negative step turns it into a trough.
std::vector<double> peak(std::size_t n, std::size_t at, double top, double step) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = top - step * std::fabs(double(i) - double(at));
    return v;
}

TEST(ChartSwings, WindowAndEquality) {
    const auto highs = peak(31, 15, 110, 0.5);
    const auto lows = peak(31, 15, 100, -0.5); // a trough at 15
    // With a window of 15 on each side, index 15 is the only one of 31 bars with enough
    // neighbours. When one bar is both swings, the high is reported before the low.
    auto s = alg::swing::detect_swings(highs.data(), 31, lows.data(), 31, 15);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].bar_index, 15u);
    EXPECT_EQ(s[0].kind, alg::SwingKind::High);
    EXPECT_EQ(s[0].price, 110);
    EXPECT_EQ(s[1].kind, alg::SwingKind::Low);
    EXPECT_EQ(s[1].price, 100);

    // One bar fewer leaves no index with 15 neighbours on both sides; a window of 0 finds nothing
    // either.
    EXPECT_TRUE(alg::swing::detect_swings(highs.data(), 30, lows.data(), 30, 15).empty());
    EXPECT_TRUE(alg::swing::detect_swings(highs.data(), 31, lows.data(), 31, 0).empty());

    auto equal = highs;
    equal[25] = 110; // an equal high 10 bars later disqualifies
    s = alg::swing::detect_swings(equal.data(), 31, lows.data(), 31, 15);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].kind, alg::SwingKind::Low);

    auto with_nan = highs;
    with_nan[3] = kNaN; // a NaN neighbour does not disqualify
    s = alg::swing::detect_swings(with_nan.data(), 31, lows.data(), 31, 15);
    EXPECT_EQ(s.size(), 2u);
}

TEST(ChartClusters, BestLevelAndMinimumVolume) {
    const auto highs = peak(31, 15, 110, 0.5);
    const auto lows = peak(31, 15, 100, 0.5); // no trough: only the swing high
    // The level is chosen by the sum of its two volumes, but the minimum of 20 is held against the
    // larger one: 12 + 19.99 exceeds 20 in sum and is still dropped. In the tie at 30, tick 401
    // passes through its 20, where tick 400 with 15 and 15 would not.
    struct Row {
        std::vector<cv2::LevelVolume> levels;
        bool kept;
        std::int64_t tick;
    } rows[] = {
        {{{400, 12, 19.99, 0}}, false, 0},
        {{{400, 20, 0, 0}}, true, 400},
        {{{400, 20, 20, 0}}, true, 400},
        {{{400, 15, 15, 0}, {401, 10, 20, 0}}, true, 401}, // equal totals: the later wins
        {{{400, 40, 0, 0}, {401, kNaN, 5, 0}}, true, 400}, // a NaN total never replaces
        {{}, false, 0},
    };
    for (const Row& r : rows) {
        cv2::FootprintData fp;
        fp.tick_size = 0.25;
        fp.bars.resize(31);
        // Only the swing bar gets levels; the other 30 stay empty, so a result can come from index
        // 15 alone.
        fp.bars[15] = r.levels;
        const auto c = alg::clusters::detect_at_swings(fp, highs.data(), 31, lows.data(), 31, 15, 20.0);
        ASSERT_EQ(c.size(), r.kept ? 1u : 0u);
        if (r.kept) {
            EXPECT_EQ(c[0].bar_index, 15u);
            EXPECT_EQ(c[0].tick, r.tick);
        }
    }
}

TEST(ChartTicks, RoundingAndSaturation) {
    EXPECT_EQ(cv2::price_to_tick(100.13, 0.25), 401);
    // 100.125 and 0.25 are exact in binary, so the quotient is a true tie and tests the rounding
    // rule itself.
    EXPECT_EQ(cv2::price_to_tick(100.125, 0.25), 401); // 400.5 rounds away from zero
    EXPECT_EQ(cv2::price_to_tick(-100.125, 0.25), -401);
    EXPECT_EQ(cv2::price_to_tick(kNaN, 0.25), 0);
    // The quotient of 4e300 is far outside the 64-bit range, where a plain conversion from double
    // is undefined, so the result must be clamped to the nearest limit.
    EXPECT_EQ(cv2::price_to_tick(1e300, 0.25), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(cv2::price_to_tick(-1e300, 0.25), std::numeric_limits<std::int64_t>::min());
}

} // namespace
