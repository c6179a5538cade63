// Bar delta, cumulative delta with session restarts, and the climax RSI, against tables
// worked by hand.
#include "studies/SessionLevelsStudy.h"
#include "studies/Study.h"
#include "studies/StudyRegistry.h"
#include "StudyTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvane::studies {
namespace {

using testkit::ohlc;
using testkit::seriesOf;

constexpr int64_t kMonday = 1767571200; // 2026-01-05 00:00 UTC
// In the expected tables this marks a bar without a value; in the list of deltas below it marks a
// bar that traded without a buy and sell split.
const double NaN = std::nan("");

std::vector<Bar> flowBars(int64_t scale) {
    struct Row {
        int64_t minute; // minutes after 21:58
        double vol, buy, sell;
    };
    // The deltas are 100, -200, none, 0, 100, -100. The third row is the 22:00 bar, which has
    // volume but no split; the fourth has no volume at all and so counts as a true delta of 0. The
    // session roll thus lands on a bar that has no value of its own.
    const Row rows[] = {{0, 500, 300, 200}, {1, 800, 300, 500}, {2, 800, 0, 0},
                        {3, 0, 0, 0},       {4, 400, 250, 150}, {5, 300, 100, 200}};
    std::vector<Bar> bars;
    for (const Row& r : rows)
        bars.push_back(ohlc((kMonday + 21 * 3600 + 58 * 60 + r.minute * 60) * scale, 1, 1, 1, 1, r.vol, r.buy, r.sell));
    return bars;
}

// The inputs are set before the one full compute from bar 0, and the first subgraph is returned.
// The hour goes into the series, where it serves as the session boundary unless the study has its
// own.
std::vector<double> line(const char* type, const std::vector<Bar>& bars, int hour,
                         std::vector<std::pair<const char*, InputValue>> inputs = {}) {
    auto study = createStudy(type);
    for (auto& [k, v] : inputs)
        study->inputValues[k] = v;
    StudyOutput out;
    study->compute(seriesOf(bars, 60, true, hour), 0, out);
    return out.subgraphs.at(0).values;
}

void expectLine(const std::vector<double>& got, const std::vector<double>& want) {
    // The sizes have to match before the loop indexes got by the length of want.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        // NaN equals nothing, itself included, so a missing value needs its own check. Elsewhere
        // the tolerance grows with the value: 1e-7 for a wanted 100, and never below 1e-9.
        if (std::isnan(want[i]))
            EXPECT_TRUE(std::isnan(got[i])) << "bar " << i << " = " << got[i];
        else
            EXPECT_NEAR(got[i], want[i], 1e-9 * std::max(1.0, std::fabs(want[i]))) << "bar " << i;
    }
}

TEST(OrderFlowStudiesTest, DeltaAndCumulativeDeltaTables) {
    struct Case {
        const char* type;
        int hour;
        std::vector<std::pair<const char*, InputValue>> inputs;
        std::vector<double> want;
    };
    // With a restart at 22:00 the sum goes 100, -100, gap, 0, 100, 0; the 0 after the gap shows
    // that the -100 was dropped on the bar without a split. Without a restart it goes on as -100,
    // 0, -100. Hours 30 and 99 both become 23, which these bars never reach, so they give that
    // same unbroken sum.
    const Case cases[] = {
        {"delta", 22, {}, {100, -200, NaN, 0, 100, -100}},
        // Restart at 22:00 also on the bar without a split.
        {"cvd", 22, {}, {100, -100, NaN, 0, 100, 0}},
        {"cvd", 22, {{"reset", InputValue::ofBool(false)}}, {100, -100, NaN, -100, 0, -100}},
        // A stored boundary wins over the series' hour and is capped at 23.
        {"cvd", 22, {{"boundary", InputValue::ofInt(30)}}, {100, -100, NaN, -100, 0, -100}},
        {"cvd", 5, {{"boundary", InputValue::ofInt(22)}}, {100, -100, NaN, 0, 100, 0}},
        // The series' own hour, clamped, when the boundary is automatic.
        {"cvd", 99, {}, {100, -100, NaN, -100, 0, -100}},
    };
    // The same table has to hold for times in seconds and in milliseconds, so the session roll may
    // not depend on the unit.
    for (int64_t scale : {1, 1000}) {
        const auto bars = flowBars(scale);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.type) + " hour " + std::to_string(c.hour) + " scale " + std::to_string(scale));
            expectLine(line(c.type, bars, c.hour, c.inputs), c.want);
        }
    }
    auto cvd = createStudy("cvd");
    EXPECT_EQ(cvd->label(), "CVD (session)");
    cvd->inputValues["reset"] = InputValue::ofBool(false);
    EXPECT_EQ(cvd->label(), "CVD");
    EXPECT_EQ(createStudy("delta")->label(), "Delta");
    StudyOutput empty;
    // An empty series still yields the subgraph and the zero level, just without values.
    createStudy("cvd")->compute(seriesOf({}), 0, empty);
    ASSERT_EQ(empty.subgraphs.size(), 1u);
    EXPECT_TRUE(empty.subgraphs[0].values.empty());
    ASSERT_EQ(empty.levels.size(), 1u);
    EXPECT_EQ(empty.levels[0].label, "0");
}

TEST(OrderFlowStudiesTest, ClimaxRsiSkipsGapsAndReadsFlatAsNeutral) {
    // Deltas +10, +10, -5, (traded without split), +20, 0: cumulative 10, 20, 15, -, 35, 35.
    std::vector<Bar> bars;
    const double deltas[] = {10, 10, -5, NaN, 20, 0};
    for (size_t i = 0; i < 6; ++i) {
        const double d = deltas[i];
        if (std::isnan(d))
            bars.push_back(ohlc(kMonday + int64_t(i) * 60, 1, 1, 1, 1, 50, 0, 0));
        else
            bars.push_back(ohlc(kMonday + int64_t(i) * 60, 1, 1, 1, 1, 100, 50 + d / 2, 50 - d / 2));
    }
    // p = 2: seed g = 10/2, then g 5, l 2.5 -> 66.67; after the gap g 12.5, l 1.25 -> 90.91.
    expectLine(line("climaxrsi", bars, 0, {{"period", InputValue::ofInt(2)}}),
               {NaN, NaN, 100.0 - 100.0 / 3.0, NaN, 100.0 - 100.0 / 11.0, 100.0 - 100.0 / 11.0});
    std::vector<Bar> flat;
    for (int i = 0; i < 10; ++i)
        flat.push_back(ohlc(kMonday + i * 60, 1, 1, 1, 1, 0, 0, 0));
    expectLine(line("climaxrsi", flat, 0, {{"period", InputValue::ofInt(3)}}),
               {NaN, NaN, NaN, 50, 50, 50, 50, 50, 50, 50});
    // Every bar traded without a split: nothing to read.
    std::vector<Bar> unsplit;
    for (int i = 0; i < 10; ++i)
        unsplit.push_back(ohlc(kMonday + i * 60, 1, 1, 1, 1, 10, 0, 0));
    for (double v : line("climaxrsi", unsplit, 0, {{"period", InputValue::ofInt(2)}}))
        EXPECT_TRUE(std::isnan(v));
}

TEST(OrderFlowStudiesTest, SessionDaysFromABoundaryHour) {
    struct Case {
        int64_t time;
        int hour;
        int64_t bucket;
    };
    const int64_t day = kMonday / 86400;
    const Case cases[] = {
        {kMonday + 21 * 3600 + 3599, 22, day - 1},
        {kMonday + 22 * 3600, 22, day},
        {(kMonday + 22 * 3600) * 1000, 22, day},
        {kMonday, 0, day},
        {kMonday - 1, 0, day - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sessionBucketOf(c.time, c.hour), c.bucket) << c.time;
}

} // namespace
} // namespace quorvane::studies
