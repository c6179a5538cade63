// Swing pivots, their structure classes and breaks of structure on hand-made bars, and
// the member contract of bespoke studies.
#include "studies/StudyManager.h"
#include "studies/StudyRegistry.h"
#include "studies/SwingStructureStudy.h"
#include "StudyTestKit.h"

#include <gtest/gtest.h>

namespace quorvane::studies {
namespace {

using testkit::ohlc;
using testkit::seriesOf;

// Bars from highs and lows; the close sits in the middle unless given.
std::vector<Bar> hl(const std::vector<double>& highs, const std::vector<double>& lows,
                    const std::vector<double>& closes = {}) {
    std::vector<Bar> bars;
    for (size_t i = 0; i < highs.size(); ++i) {
        const double c = closes.empty() ? (highs[i] + lows[i]) / 2 : closes[i];
        bars.push_back(ohlc(1700000040 + 60 * int64_t(i), c, highs[i], lows[i], c));
    }
    return bars;
}

TEST(SwingStructureTest, PivotsTakeTheLeftmostOfEqualExtremesAndNeedFullWindows) {
    // Highs 1, 2, 5, 5, 3, 2 with k = 2: bar 2 is the swing high, bar 3 is not.
    auto bars = hl({1, 2, 5, 5, 3, 2}, {0, 1, 4, 4, 2, 1});
    auto pivots = detectSwingPivots(seriesOf(bars), 2);
    ASSERT_EQ(pivots.size(), 1u);
    EXPECT_EQ(pivots[0].index, 2u);
    EXPECT_EQ(pivots[0].confirmIndex, 4u);
    EXPECT_EQ(pivots[0].isHigh, 1);
    EXPECT_EQ(pivots[0].price, 5);
    // 2k + 1 bars: only the centre can be a swing; 2k bars: none.
    const auto five = hl({1, 2, 5, 3, 2}, {0.5, 1, 4, 2, 1});
    EXPECT_EQ(detectSwingPivots(seriesOf(five), 2).size(), 1u);
    EXPECT_TRUE(detectSwingPivots(seriesOf(std::vector<Bar>(five.begin(), five.begin() + 4)), 2).empty());
    EXPECT_TRUE(detectSwingPivots(seriesOf(five), 0).empty());
    // An outside bar is both the window's highest and lowest: high first, then low.
    const auto outside = hl({2, 2, 9, 2, 2}, {1, 1, 0, 1, 1});
    pivots = detectSwingPivots(seriesOf(outside), 2);
    ASSERT_EQ(pivots.size(), 2u);
    EXPECT_EQ(pivots[0].isHigh, 1);
    EXPECT_EQ(pivots[1].isHigh, 0);
    EXPECT_EQ(pivots[0].index, pivots[1].index);
    // A forming last bar is not a usable bar.
    EXPECT_TRUE(detectSwingPivots(seriesOf(five, 60, false), 2).empty());
}

TEST(SwingStructureTest, ClassesAndBreaksFollowTheWorkedWalk) {
    // Three swing highs 10, 12, 12 and three swing lows 5, 6, 4 with k = 2, then closes
    // that touch and then break the last levels.
    const std::vector<double> highs = {7, 8, 10, 8, 7, 6, 7, 12, 9, 8, 9, 9, 12, 10, 9, 8, 9, 9, 9, 13, 13};
    const std::vector<double> lows = {6, 6, 7, 6, 5, 5.5, 6, 9, 7, 6, 7, 7, 9, 7, 6, 4, 5, 5, 5, 5, 5};
    std::vector<double> closes(highs.size());
    for (size_t i = 0; i < highs.size(); ++i)
        closes[i] = (highs[i] + lows[i]) / 2;
    closes[18] = 12;   // exactly at the last armed high: no break
    closes[19] = 12.5; // beyond it: one break
    closes[20] = 13;   // beyond again: nothing more
    const auto bars = hl(highs, lows, closes);
    auto study = createStudy("swings");
    study->inputValues["k"] = InputValue::ofInt(2);
    StudyOutput out;
    study->compute(seriesOf(bars), 0, out);
    EXPECT_TRUE(out.subgraphs.empty());
    EXPECT_EQ(out.target, 0);
    auto& swings = static_cast<SwingStructureStudy&>(*study);
    struct Want {
        uint64_t index;
        uint8_t isHigh;
        double price;
        uint8_t cls;
    };
    const Want want[] = {{2, 1, 10, 0}, {4, 0, 5, 0}, {7, 1, 12, 1}, {9, 0, 6, 2}, {12, 1, 12, 5}, {15, 0, 4, 4}};
    ASSERT_EQ(swings.pivots.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(swings.pivots[i].index, want[i].index);
        EXPECT_EQ(swings.pivots[i].isHigh, want[i].isHigh);
        EXPECT_EQ(swings.pivots[i].price, want[i].price);
        EXPECT_EQ(swings.pivots[i].cls, want[i].cls);
    }
    // Bar 7 closes above the high of bar 2 once it is armed (confirmed at 4). The low of
    // bar 4 is replaced by the one of bar 9 before anything breaks it, and bar 15 closes
    // exactly at that one; the low of bar 15 replaces it in turn. The high of bar 12 is
    // touched by bar 18's close, broken by bar 19's and not broken again by bar 20's.
    ASSERT_EQ(swings.breaks.size(), 2u);
    const BosMark first = swings.breaks[0];
    EXPECT_EQ(first.barIndex, 7u);
    EXPECT_EQ(first.pivotIndex, 2u);
    EXPECT_EQ(first.price, 10);
    EXPECT_EQ(first.bullish, 1);
    const BosMark second = swings.breaks[1];
    EXPECT_EQ(second.barIndex, 19u);
    EXPECT_EQ(second.pivotIndex, 12u);
    EXPECT_EQ(second.price, 12);
    EXPECT_EQ(second.bullish, 1);
    // A close below the armed low of bar 15 breaks it once.
    std::vector<Bar> lower = bars;
    lower.push_back(ohlc(lower.back().time + 60, 3, 5, 2, 3));
    lower.push_back(ohlc(lower.back().time + 60, 2, 4, 1, 2));
    study->compute(seriesOf(lower), 0, out);
    ASSERT_EQ(swings.breaks.size(), 3u);
    EXPECT_EQ(swings.breaks[2].barIndex, 21u);
    EXPECT_EQ(swings.breaks[2].pivotIndex, 15u);
    EXPECT_EQ(swings.breaks[2].bullish, 0);
}

TEST(SwingStructureTest, AFormingBarMovesNothingAndLabelsClampK) {
    std::vector<Bar> bars;
    double p = 100;
    for (int i = 0; i < 300; ++i) {
        p += std::sin(i * 0.37) * 2 + std::cos(i * 0.11);
        bars.push_back(ohlc(1700000040 + 60 * i, p, p + 1 + (i % 3), p - 1 - (i % 2), p + 0.3));
    }
    auto closedRun = createStudy("swings");
    StudyOutput out;
    closedRun->compute(seriesOf(bars), 0, out);
    const auto& closed = static_cast<SwingStructureStudy&>(*closedRun);
    ASSERT_FALSE(closed.pivots.empty());
    ASSERT_FALSE(closed.breaks.empty());
    // One more bar that would make and break everything, still forming.
    std::vector<Bar> more = bars;
    more.push_back(ohlc(bars.back().time + 60, p, 1e6, -1e6, 1e5));
    auto formingRun = createStudy("swings");
    formingRun->compute(seriesOf(more, 60, false), 0, out);
    const auto& forming = static_cast<SwingStructureStudy&>(*formingRun);
    ASSERT_EQ(forming.pivots.size(), closed.pivots.size());
    ASSERT_EQ(forming.breaks.size(), closed.breaks.size());
    for (size_t i = 0; i < closed.breaks.size(); ++i)
        EXPECT_EQ(forming.breaks[i].barIndex, closed.breaks[i].barIndex);
    for (auto [stored, label] :
         {std::pair{int64_t(0), "Swings(2)"}, {1, "Swings(2)"}, {5, "Swings(5)"}, {80, "Swings(50)"}}) {
        closedRun->inputValues["k"] = InputValue::ofInt(stored);
        EXPECT_EQ(closedRun->label(), label);
    }
    closedRun->inputValues["k"] = InputValue::ofInt(0);
    auto two = createStudy("swings");
    two->inputValues["k"] = InputValue::ofInt(2);
    closedRun->compute(seriesOf(bars), 0, out);
    two->compute(seriesOf(bars), 0, out);
    EXPECT_EQ(static_cast<SwingStructureStudy&>(*closedRun).pivots.size(),
              static_cast<SwingStructureStudy&>(*two).pivots.size());
}

TEST(SwingStructureTest, MembersFollowTheChartsOwnComputation) {
    std::vector<Bar> bars;
    double p = 100;
    for (int i = 0; i < 400; ++i) {
        p += std::sin(i * 0.29) * 1.5;
        bars.push_back(ohlc(1767571200 + 60 * i, p, p + 1, p - 1, p + 0.2));
    }
    for (const char* type : {"swings", "sessions"}) {
        SCOPED_TRACE(type);
        StudyManager m;
        const uint64_t id = m.add(type);
        ASSERT_NE(id, 0u);
        m.computeAll(seriesOf(bars), true);
        EXPECT_TRUE(m.find(id)->study->bespokeMembersReady());
        std::vector<StudyComputed> results = computeStudyOutputs(m.snapshotConfig(), seriesOf(bars));
        m.applyComputedOutputs(results);
        EXPECT_FALSE(m.find(id)->study->bespokeMembersReady());
        m.computeChromeMembers(seriesOf(bars));
        EXPECT_TRUE(m.find(id)->study->bespokeMembersReady());
    }
}

} // namespace
} // namespace quorvane::studies
