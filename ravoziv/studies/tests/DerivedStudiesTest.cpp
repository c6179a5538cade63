// The higher-timeframe average mapped back without look-ahead, and the average of another
// study's line with its NaN handling.
#include "studies/HtfBars.h"
#include "studies/Study.h"
#include "studies/StudyManager.h"
#include "studies/StudyRegistry.h"
#include "StudyTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvane::studies {
namespace {

using testkit::ohlc;
using testkit::seriesOf;

constexpr int64_t kDay = 1767225600; // 2026-01-01 00:00 UTC
const double NaN = std::nan("");

// Closes jump up and down (100, 106, 99 for the first three bars), so an average that picks a
// wrong bar gives a visibly different number. Starting at midnight puts the start of five-minute
// bucket b exactly at bar 5b.
std::vector<Bar> regular(size_t n) {
    std::vector<Bar> bars;
    for (size_t i = 0; i < n; ++i) {
        const double c = 100 + double((i * 7) % 13) - double(i % 3);
        bars.push_back(ohlc(kDay + int64_t(i) * 60, c - 1, c + 2, c - 2, c, 10));
    }
    return bars;
}

TEST(DerivedStudiesTest, HigherTimeframeAverageShowsOnlyClosedBuckets) {
    const auto bars = regular(60);
    StudyManager m;
    const uint64_t id = m.add("htfma");
    m.setInput(id, "mult", InputValue::ofInt(5));
    m.setInput(id, "period", InputValue::ofInt(5));
    m.setInput(id, "type", InputValue::ofChoice(0));
    m.computeAll(seriesOf(bars), true);
    const auto& v = m.find(id)->output.subgraphs.at(0).values;
    ASSERT_EQ(v.size(), 60u);
    // Bucket b holds bars 5b..5b+4 and closes at bar 5b+4.
    for (size_t i = 0; i < 60; ++i) {
        // The value at bar i averages the five buckets before its own. Bars 25 to 29 all show the
        // mean of the closes at bars 4, 9, 14, 19 and 24; bar 24 is still NaN although it
        // completes the fifth bucket.
        const size_t b = i / 5;
        if (b < 5) {
            EXPECT_TRUE(std::isnan(v[i])) << i;
            continue;
        }
        double sum = 0;
        for (size_t k = b - 5; k < b; ++k)
            sum += bars[k * 5 + 4].close;
        EXPECT_NEAR(v[i], sum / 5, 1e-12) << i;
    }
    EXPECT_EQ(m.find(id)->output.subgraphs[0].style, SubgraphStyle::Step);
    EXPECT_EQ(m.find(id)->output.target, 0);
}

TEST(DerivedStudiesTest, BarsInsideTheCurrentBucketChangeNoShownValue) {
    auto bars = regular(52); // the last bucket holds bars 50 and 51
    StudyManager full;
    const uint64_t id = full.add("htfma");
    full.setInput(id, "mult", InputValue::ofInt(5));
    full.setInput(id, "period", InputValue::ofInt(3));
    full.computeAll(seriesOf(bars, 60, false), true);
    // This has to be a copy, since each computeAll below renews the output it came from.
    const std::vector<double> before = full.find(id)->output.subgraphs[0].values;
    for (int extra = 0; extra < 3; ++extra) {
        // Each new bar is copied from the last one, so the moves add up to 40, 80 and 120 above
        // bar 51. Bars 52 to 54 fill the bucket up to its final bar, and even that one must not
        // alter the line.
        Bar b = bars.back();
        b.time += 60;
        b.close += 40; // a wild move inside the forming bucket
        b.high += 40;
        bars.push_back(b);
        full.computeAll(seriesOf(bars, 60, false), true);
        const auto& after = full.find(id)->output.subgraphs[0].values;
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_TRUE(testkit::sameBits(after[i], before[i])) << i;
        // The new bar lies in the same bucket as bar 51, so it repeats that bar's value. Bits are
        // compared because a NaN never equals itself.
        EXPECT_TRUE(testkit::sameBits(after.back(), before.back()));
    }
}

// Hands the line to the study directly as its "src" dependency, without a manager. The bars supply
// the length, and their closes are all 1.0, so an average taken from prices by mistake would stand
// out. The context and the dependency hold pointers, so ctx and line must outlive compute.
std::vector<double> averageOf(const std::vector<double>& line, int64_t period, int64_t type) {
    auto study = createStudy("studyma");
    study->inputValues["period"] = InputValue::ofInt(period);
    study->inputValues["type"] = InputValue::ofChoice(type);
    StudyContext ctx;
    ctx.depKeys = {"src"};
    DependencyOutput dep;
    dep.values = &line;
    dep.studyId = 1;
    ctx.deps = {dep};
    const auto bars = testkit::closes(std::vector<double>(line.size(), 1.0));
    BarSeries s = seriesOf(bars);
    s.context = &ctx;
    StudyOutput out;
    study->compute(s, 0, out);
    return out.subgraphs.at(0).values;
}

TEST(DerivedStudiesTest, AverageOfAnotherStudy) {
    std::vector<double> line;
    for (int i = 0; i < 60; ++i)
        line.push_back(double(i * i % 17));
    const auto sma = averageOf(line, 20, 0);
    EXPECT_TRUE(std::isnan(sma[18]));
    double sum = 0;
    for (int i = 0; i < 20; ++i)
        sum += line[size_t(i)];
    EXPECT_NEAR(sma[19], sum / 20, 1e-12);
    // A NaN blanks exactly the windows that hold it, and the mean resumes without drift.
    std::vector<double> holed = line;
    holed[30] = NaN;
    const auto blanked = averageOf(holed, 20, 0);
    for (size_t i = 19; i < 60; ++i) {
        // A 20-bar window ending at bar i covers i-19 to i, so bar 30 is inside it for i = 30 to
        // 49, and bar 50 is the first one free of it. A NaN left behind in a running sum would
        // show up from there on.
        if (i >= 30 && i < 50) {
            EXPECT_TRUE(std::isnan(blanked[i])) << i;
        } else {
            EXPECT_NEAR(blanked[i], sma[i], 1e-9) << i;
        }
    }
    // The exponential average skips leading gaps and seeds at the period-th number.
    std::vector<double> late(10, NaN);
    for (int i = 0; i < 30; ++i)
        late.push_back(double(i));
    // The numbers 0 to 29 start at index 10, so the twentieth number, 19, is at index 29, and the
    // seed is the mean of 0 to 19, which is 9.5. The next input is 20 with weight 2/21, giving
    // 10.5.
    const auto ema = averageOf(late, 20, 1);
    EXPECT_TRUE(std::isnan(ema[28]));
    EXPECT_NEAR(ema[29], 9.5, 1e-12);
    EXPECT_NEAR(ema[30], 9.5 + 2.0 / 21.0 * (20 - 9.5), 1e-12);
    // Period 1 acts as 2.
    const auto two = averageOf({2, 4, 6}, 1, 0);
    // Means of two neighbours, (2 + 4) / 2 and (4 + 6) / 2; a true period of 1 would return 4 and
    // 6.
    EXPECT_EQ(two[1], 3.0);
    EXPECT_EQ(two[2], 5.0);
}

// Three values against four bars cannot be matched bar for bar, so the line is not used even in
// part: reading it with period 2 would put 1.5 at bar 1.
TEST(DerivedStudiesTest, ALineOfAnotherLengthIsIgnored) {
    auto study = createStudy("studyma");
    study->inputValues["period"] = InputValue::ofInt(2);
    const std::vector<double> shorter = {1, 2, 3};
    StudyContext ctx;
    ctx.depKeys = {"src"};
    DependencyOutput dep;
    dep.values = &shorter;
    ctx.deps = {dep};
    const auto bars = testkit::closes({1, 2, 3, 4});
    BarSeries s = seriesOf(bars);
    s.context = &ctx;
    StudyOutput out;
    study->compute(s, 0, out);
    // The subgraph is still there when the source is rejected, with no numbers in it; the loop
    // below relies on its presence.
    ASSERT_EQ(out.subgraphs.size(), 1u);
    for (double v : out.subgraphs[0].values)
        EXPECT_TRUE(std::isnan(v));
}

} // namespace
} // namespace quorvane::studies
