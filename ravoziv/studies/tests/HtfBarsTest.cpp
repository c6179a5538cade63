// Planning, resampling without look-ahead, inferred steps, interval tags, and bringing a
// resampling up to date after the last bars changed.
#include "studies/HtfBars.h"
#include "StudyTestKit.h"

#include <gtest/gtest.h>

#include <random>

namespace quorvane::studies {
namespace {

using testkit::ohlc;
using testkit::seriesOf;

// This is a whole multiple of 300, 420 and 3600 s, so buckets of 5, 7 and 60 minutes counted from
// time zero start exactly here, and a test cuts its first bucket short just by shifting its start.
constexpr int64_t kDay = 1767225600; // 2026-01-01 00:00 UTC

// Volume 10 + i differs on each bar, so a summed volume shows when a bucket took in a wrong bar.
// The two remainders put extremes inside a bucket and not at its ends: over bars 30..89 the high
// peaks at bars 32 and 76 and the low falls on bar 55.
std::vector<Bar> minuteBars(int64_t firstTime, size_t n, int64_t step = 60) {
    std::vector<Bar> bars;
    for (size_t i = 0; i < n; ++i) {
        const double p = 100 + double(i % 11) - double(i % 4) * 0.5;
        bars.push_back(ohlc(firstTime + int64_t(i) * step, p, p + 1, p - 1, p + 0.25, 10 + double(i), 6, 4));
    }
    return bars;
}

std::vector<Bar> timesOnly(const std::vector<int64_t>& times) {
    std::vector<Bar> bars;
    for (int64_t t : times)
        bars.push_back(ohlc(t, 1, 1, 1, 1));
    return bars;
}

TEST(HtfBarsTest, PartialFirstHourIsLeftOutAndBarsSeeOnlyClosedHours) {
    const auto bars = minuteBars(kDay + 9 * 3600 + 1800, 150); // 09:30 .. 11:59
    const BarSeries s = seriesOf(bars);
    const HtfPlan plan = planHigherTimeframe(s, 60, 0);
    EXPECT_TRUE(plan.error.empty());
    EXPECT_EQ(plan.baseStep, 60);
    EXPECT_EQ(plan.htfStep, 3600);
    // Buckets are counted from time zero and not from the first bar, so 09:30 falls in the 09:00
    // bucket, which lacks its first 30 minutes and counts as partial.
    EXPECT_EQ(plan.firstBucket * 3600, kDay + 9 * 3600);
    EXPECT_TRUE(plan.partialFirst);
    const HtfBars h = resampleHigherTimeframe(s, plan);
    ASSERT_EQ(h.bars.size(), 2u);
    for (size_t i = 0; i < 30; ++i) {
        EXPECT_EQ(h.htfIndex[i], kNoHtfBar);
        EXPECT_EQ(h.closedIndex[i], kNoHtfBar);
    }
    EXPECT_EQ(h.bars[0].time, kDay + 10 * 3600);
    // Bar 30 opens at 10:00 and belongs to higher bar 0, which is still forming, so no closed hour
    // exists for it yet. Only from bar 90, at 11:00, does closedIndex point to hour 0; this lag is
    // what keeps later prices out of earlier bars.
    EXPECT_EQ(h.htfIndex[30], 0u);
    EXPECT_EQ(h.closedIndex[30], kNoHtfBar);
    EXPECT_EQ(h.htfIndex[90], 1u);
    EXPECT_EQ(h.closedIndex[90], 0u);
    // The first hour merges bars 30..89: open of the first, close of the last, sums.
    EXPECT_EQ(h.bars[0].open, bars[30].open);
    EXPECT_EQ(h.bars[0].close, bars[89].close);
    double volume = 0, high = -1e9, low = 1e9;
    for (size_t i = 30; i < 90; ++i) {
        volume += bars[i].volume;
        high = std::max(high, bars[i].high);
        low = std::min(low, bars[i].low);
    }
    // Exact equality is fine here because the volumes are whole numbers: 40 + 41 + ... + 99 =
    // 4170, which a double holds without rounding.
    EXPECT_EQ(h.bars[0].volume, volume);
    EXPECT_EQ(h.bars[0].high, high);
    EXPECT_EQ(h.bars[0].low, low);
    EXPECT_EQ(h.bars[0].buyVolume, 6.0 * 60);
    // 150 bars end at 11:59: the last hour is complete once the last bar is closed.
    EXPECT_TRUE(h.lastComplete);
    // The bars and the plan are unchanged; only the flag for the last bar says it is still open,
    // and that alone makes the 11:00 hour incomplete.
    const HtfBars forming = resampleHigherTimeframe(seriesOf(bars, 60, false), plan);
    EXPECT_FALSE(forming.lastComplete);
    // These bars run from 10:00 to 11:09: the first hour is whole, while the last holds 10 of its
    // 60 minutes and stays incomplete even with its last bar closed.
    const auto fromTen = minuteBars(kDay + 10 * 3600, 70);
    const HtfPlan full = planHigherTimeframe(seriesOf(fromTen), 60, 0);
    EXPECT_FALSE(full.partialFirst);
    EXPECT_FALSE(resampleHigherTimeframe(seriesOf(fromTen), full).lastComplete);
}

TEST(HtfBarsTest, RefusalsCarryTheirSentences) {
    const auto bars = minuteBars(kDay, 10);
    EXPECT_EQ(planHigherTimeframe(seriesOf(bars), 1, 0).error,
              "the higher timeframe has to be at least 2 chart bars wide");
    const auto one = minuteBars(kDay, 1);
    EXPECT_EQ(planHigherTimeframe(seriesOf(one), 5, 0).error, "not enough bars loaded to build a higher timeframe");
    const auto inside = minuteBars(kDay + 120, 3); // all inside a partial first bucket
    EXPECT_EQ(planHigherTimeframe(seriesOf(inside), 60, 0).error, "not enough bars loaded to build a higher timeframe");
    // The gaps are three of 60 and three of 90. The interval of 0 given to seriesOf leaves the
    // step to be inferred from the times, and here that fails.
    auto odd = timesOnly({0, 60, 150, 210, 300, 360, 450});
    EXPECT_EQ(planHigherTimeframe(seriesOf(odd, 0), 5, 0).error,
              "these bars have no fixed time interval, so there is no higher timeframe to build from them");
    // A refused plan may be passed on to the resampling: the result carries an error and its
    // vectors stay empty, so a caller has to check the error before indexing htfIndex by bar.
    const HtfBars refused = resampleHigherTimeframe(seriesOf(odd, 0), planHigherTimeframe(seriesOf(odd, 0), 5, 0));
    EXPECT_FALSE(refused.error.empty());
    EXPECT_TRUE(refused.bars.empty());
    EXPECT_TRUE(refused.htfIndex.empty());
}

// An equal count of two gaps does not settle the outcome by itself: 60 and 90 at three each give
// 0, while 60 and 120 at two each give 60, where the larger gap is a multiple of the smaller.
// Repeated times add no gap, and the step comes back in the unit of the times.
TEST(HtfBarsTest, InferredStepTakesTheDominantGap) {
    struct Case {
        std::vector<int64_t> times;
        int64_t step;
    };
    const Case cases[] = {
        {{0, 60, 120, 180, 300, 360}, 60},           // 60,60,60,120,60
        {{0, 60, 150, 210, 300, 360, 450}, 0},       // 60/90 alternating
        {{0, 60, 120}, 0},                           // fewer than 4 bars
        {{0, 60, 60, 60, 120}, 0},                   // only two positive gaps
        {{0, 120, 180, 300, 360}, 60},               // ties go to the smaller gap
        {{0, 60000, 120000, 180000, 240000}, 60000}, // milliseconds
    };
    for (const Case& c : cases) {
        const auto bars = timesOnly(c.times);
        EXPECT_EQ(inferBaseStepTime(seriesOf(bars, 0)), c.step);
    }
}

TEST(HtfBarsTest, MillisecondTimesScaleTheInterval) {
    std::vector<Bar> bars = minuteBars(0, 20);
    for (Bar& b : bars)
        b.time = (kDay + b.time) * 1000;
    // The step follows the unit of the times, so one minute is 60000 and five are 300000. Twenty
    // minutes from midnight fill four buckets, with no partial one to drop.
    const HtfPlan plan = planHigherTimeframe(seriesOf(bars), 5, 0);
    EXPECT_EQ(plan.baseStep, 60000);
    EXPECT_EQ(plan.htfStep, 300000);
    const HtfBars h = resampleHigherTimeframe(seriesOf(bars), plan);
    EXPECT_EQ(h.bars.size(), 4u);
}

TEST(HtfBarsTest, IntervalTags) {
    struct Case {
        int32_t interval;
        int32_t multiple;
        const char* tag;
    };
    // The tag names interval times multiple in the largest unit that fits evenly: 300 * 3 = 900 s
    // is 15m, and 3600 * 24 is 1D. 45 * 3 = 135 s is no whole number of minutes, so it stays in
    // seconds. With interval 0 there is no width to name, only the multiple.
    const Case cases[] = {{60, 60, "1h"}, {60, 240, "4h"}, {300, 3, "15m"}, {3600, 24, "1D"},
                          {0, 12, "x12"}, {45, 3, "135s"}, {60, 5, "5m"}};
    for (const Case& c : cases) {
        HtfBars h;
        h.baseIntervalSec = c.interval;
        h.multiple = c.multiple;
        EXPECT_EQ(htfIntervalTag(h), c.tag);
    }
}

TEST(HtfBarsTest, BarsBackInAnOlderBucketStartANewHigherBar) {
    // In 300 s buckets these times read 0, 0, 0, 1, 1, 0, 0. The step back opens a third higher
    // bar instead of reopening the first, so higher indices never go down along the series. Its
    // time is the bucket start, 0, not 180.
    const auto bars = timesOnly({0, 60, 120, 300, 360, 180, 240});
    const HtfPlan plan = planHigherTimeframe(seriesOf(bars), 5, 60);
    const HtfBars h = resampleHigherTimeframe(seriesOf(bars), plan);
    ASSERT_EQ(h.bars.size(), 3u);
    EXPECT_EQ(h.bars[2].time, 0);
    EXPECT_EQ(h.htfIndex[6], 2u);
    EXPECT_EQ(h.closedIndex[6], 1u);
}

TEST(HtfBarsTest, DroppingLeadingBarsChangesNoLaterBucket) {
    const auto bars = minuteBars(kDay - 180, 300);
    // The three bars removed are 23:57 to 23:59, which sit in the cut 23:55 bucket. That bucket is
    // left out of the first result anyway, so both must hold the same higher bars from midnight
    // on.
    const std::vector<Bar> tail(bars.begin() + 3, bars.end());
    const HtfBars a = resampleHigherTimeframe(seriesOf(bars), planHigherTimeframe(seriesOf(bars), 5, 0));
    const HtfBars b = resampleHigherTimeframe(seriesOf(tail), planHigherTimeframe(seriesOf(tail), 5, 0));
    EXPECT_TRUE(a.partialFirst);
    EXPECT_FALSE(b.partialFirst);
    ASSERT_EQ(a.bars.size(), b.bars.size());
    for (size_t k = 0; k < a.bars.size(); ++k) {
        EXPECT_EQ(a.bars[k].time, b.bars[k].time);
        EXPECT_EQ(a.bars[k].close, b.bars[k].close);
        EXPECT_EQ(a.bars[k].volume, b.bars[k].volume);
    }
}

TEST(HtfBarsTest, UpdatingFromAChangedBarEqualsAFreshResampling) {
    // The fixed seed repeats the same sequence of changes on each run, so a failing step can be
    // reproduced.
    std::mt19937 rng(11);
    std::vector<Bar> bars = minuteBars(kDay + 7 * 60, 40);
    HtfBars live;
    bool have = false;
    for (int step = 0; step < 400; ++step) {
        size_t from = bars.size() - 1;
        if (rng() % 3 == 0) {
            bars.push_back(ohlc(bars.back().time + 60, 5, 6, 4, 5, 1, 1, 0));
            // After an append the update starts at the bar before the new one, because that bar
            // may have counted as open in the preceding round and is closed now.
            from = bars.size() - 2;
        }
        bars.back().close = double(rng() % 1000) / 10;
        bars.back().high = std::max(bars.back().high, bars.back().close);
        bars.back().volume += 1;
        // The closed flag flips at random even when no bar is added, so lastComplete has to follow
        // the series and not just the bar count.
        const BarSeries s = seriesOf(bars, 60, rng() % 2 == 0);
        const HtfPlan plan = planHigherTimeframe(s, 7, 0);
        if (!have) {
            live = resampleHigherTimeframe(s, plan);
            have = true;
        } else {
            // The same object is carried through all rounds and never rebuilt, so an error left by
            // one update would still be there to show up in later comparisons.
            resampleHigherTimeframeFrom(s, plan, from, live);
        }
        const HtfBars fresh = resampleHigherTimeframe(s, plan);
        ASSERT_EQ(live.bars.size(), fresh.bars.size());
        ASSERT_EQ(live.htfIndex, fresh.htfIndex);
        ASSERT_EQ(live.closedIndex, fresh.closedIndex);
        ASSERT_EQ(live.lastComplete, fresh.lastComplete);
        for (size_t k = 0; k < fresh.bars.size(); ++k) {
            ASSERT_TRUE(testkit::sameBits(live.bars[k].close, fresh.bars[k].close));
            ASSERT_TRUE(testkit::sameBits(live.bars[k].high, fresh.bars[k].high));
            ASSERT_TRUE(testkit::sameBits(live.bars[k].volume, fresh.bars[k].volume));
        }
    }
}

} // namespace
} // namespace quorvane::studies
