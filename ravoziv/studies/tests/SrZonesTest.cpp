// Zone clustering from the anchor, ranking, clamped inputs and the forming bar.
#include "studies/SrZonesStudy.h"
#include "studies/StudyRegistry.h"
#include "studies/SwingStructureStudy.h"
#include "StudyTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvane::studies {
namespace {

using testkit::ohlc;
using testkit::seriesOf;

// Each row is checked by exact equality, index by index, so a row fixes the zone edges and also
// their order. Edges compare exactly because a zone's lo and hi are prices taken from the input
// unchanged.
TEST(SrZonesTest, GroupsAreMeasuredFromTheirAnchorAndRanked) {
    struct Case {
        const char* what;
        std::vector<double> prices;
        // In percent of the anchor price: 0.15 at an anchor of 100 reaches 0.15 up, and 1.0 at 300
        // reaches 3.
        double merge;
        double tick;
        std::vector<SrZone> want;
    };
    // The reach from the anchor is the larger of two ticks and the percentage. In the first row
    // that is max(0.5, 0.15), so 100.30 still joins 100.00; in the second max(0.02, 0.15) leaves
    // 100.30 out. In the third, 2.5 is only 0.7 from 1.8 but 1.5 from the anchor 1.0, beyond the
    // reach of 1.0, and is then dropped as a single price.
    const Case cases[] = {
        {"two ticks beat the percentage", {100.30, 100.00, 100.14, 100.10}, 0.15, 0.25, {{100.00, 100.30, 4}}},
        {"the percentage beats a small tick", {100.00, 100.10, 100.14, 100.30}, 0.15, 0.01, {{100.00, 100.14, 3}}},
        {"distance from the anchor, not the neighbour", {1.0, 1.8, 2.5}, 0.02, 0.5, {{1.0, 1.8, 2}}},
        {"more touches first, then narrower, then lower",
         {300, 300.5, 301, 100, 100.5, 101, 200, 200.25, 200.5, 400, 400.25, 400.5, 400.75},
         1.0,
         0.0,
         {{400, 400.75, 4}, {200, 200.5, 3}, {100, 101, 3}, {300, 301, 3}}},
        {"a tick of 0 leaves only the percentage", {50, 50.01, 50.2}, 0.02, 0.0, {{50, 50.01, 2}}},
        {"single prices are dropped", {1, 5, 9}, 0.15, 0.25, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto zones = clusterZones(c.prices, c.merge, c.tick);
        ASSERT_EQ(zones.size(), c.want.size());
        for (size_t i = 0; i < zones.size(); ++i) {
            EXPECT_EQ(zones[i].lo, c.want[i].lo) << i;
            EXPECT_EQ(zones[i].hi, c.want[i].hi) << i;
            EXPECT_EQ(zones[i].touches, c.want[i].touches) << i;
        }
    }
}

TEST(SrZonesTest, TheStudyClustersClosedSwingsAndClampsItsInputs) {
    // An oscillation between 100 and 110 whose swings cluster at both ends.
    std::vector<Bar> bars;
    // Ten cycles of 24 bars, with highs at bar 6 of each cycle and lows at bar 18. The 0.05 nudge
    // falls on bar 5 of every second cycle and lifts its mid to about 109.88, still below the 110
    // of bar 6, so the swing stays where it was.
    for (int i = 0; i < 240; ++i) {
        const double phase = std::sin(i * 2 * M_PI / 24.0);
        const double mid = 105 + 5 * phase + (i % 48 == 5 ? 0.05 : 0.0);
        bars.push_back(ohlc(1700000040 + 60 * i, mid, mid + 0.25, mid - 0.25, mid));
    }
    auto study = createStudy("srzones");
    StudyOutput out;
    study->compute(seriesOf(bars), 0, out);
    EXPECT_TRUE(out.subgraphs.empty());
    // z is the same object that study owns, so each later compute or input change made through
    // study shows in z.
    auto& z = static_cast<SrZonesStudy&>(*study);
    ASSERT_GE(z.zones.size(), 2u);
    EXPECT_TRUE(z.bespokeMembersReady());
    for (const SrZone& zone : z.zones) {
        EXPECT_GE(zone.touches, 2);
        // The swing high is 110 + 0.25 and the swing low 100 - 0.25, hence the two levels allowed
        // for a lower edge.
        EXPECT_TRUE(std::fabs(zone.lo - 110.25) < 0.5 || std::fabs(zone.lo - 99.75) < 0.5) << zone.lo;
    }
    for (size_t i = 1; i < z.zones.size(); ++i)
        EXPECT_GE(z.zones[i - 1].touches, z.zones[i].touches);
    // A forming bar far away moves no zone.
    std::vector<Bar> more = bars;
    more.push_back(ohlc(bars.back().time + 60, 105, 500, 1, 105));
    // A second instance computes the longer series, which leaves the zones in z as the closed-bar
    // result to compare with.
    auto formingRun = createStudy("srzones");
    formingRun->compute(seriesOf(more, 60, false), 0, out);
    const auto& forming = static_cast<SrZonesStudy&>(*formingRun);
    ASSERT_EQ(forming.zones.size(), z.zones.size());
    for (size_t i = 0; i < z.zones.size(); ++i) {
        EXPECT_EQ(forming.zones[i].lo, z.zones[i].lo);
        EXPECT_EQ(forming.zones[i].hi, z.zones[i].hi);
    }
    // One swing: no zones.
    const auto single = std::vector<Bar>(bars.begin(), bars.begin() + 12);
    // The first 12 bars hold the high at bar 6 with five bars on either side, but not the low at
    // bar 18. A lone price makes no zone, and the zones of the earlier run must be gone from z.
    study->compute(seriesOf(single), 0, out);
    EXPECT_LE(detectSwingPivots(seriesOf(single), 5).size(), 1u);
    EXPECT_TRUE(z.zones.empty());
    EXPECT_FALSE(z.bespokeMembersReady());
    // Inputs and label.
    EXPECT_EQ(study->label(), "S/R Zones(k=5, 0.15%)");
    // The values are stored as given and limited when used: k 1 works as 2 and a merge of 3.0 as
    // 1.00, and the label shows the limited values.
    study->inputValues["k"] = InputValue::ofInt(1);
    study->inputValues["merge"] = InputValue::ofReal(3.0);
    EXPECT_EQ(study->label(), "S/R Zones(k=2, 1.00%)");
    // The count is held between 1 and 16, so 0 gives 1, 8 passes through and 40 gives 16.
    for (auto [stored, used] : {std::pair{0, 1}, {8, 8}, {40, 16}}) {
        study->inputValues["max_zones"] = InputValue::ofInt(stored);
        EXPECT_EQ(z.maxZones(), used);
    }
}

} // namespace
} // namespace quorvane::studies
