// Bar times at and past the edges of the calendar range, through every workspace that reads
// the chart history: a hostile time is refused with a text naming it before anything is
// computed, and times inside the range still compute. The chart and footprint workspaces read
// large times as milliseconds as the chart's readers do; the TPO workspace reads seconds only.
#include "engine_owned.h"
#include "quorvane_engine.h"
#include "workspace_json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

using wsjson::Bar;

namespace {

using ChartPtr = EngineOwned<QuorvaneChartV2Workspace, quorvane_chart_v2_free_workspace>;
using FootprintPtr = EngineOwned<QuorvaneFootprintV2Workspace, quorvane_footprint_v2_free_workspace>;
using TpoPtr = EngineOwned<QuorvaneTpoV2Workspace, quorvane_tpo_v2_free_workspace>;

// 00:00 UTC on 1 January of year -32767 and the last second of year 32767, in seconds since 1970.
constexpr std::int64_t kFirstSecond = -1096193779200;
constexpr std::int64_t kLastSecond = 971890963199;
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// A valid bar first, so that the bar under test is not the only one the check reads.
std::string documentWith(std::int64_t time) {
    return wsjson::chart({{1718631000, 100, 101, 99.5, 100.5, 20, 0, 0, {{100, 6, 4, 3}, {100.5, 5, 5, 2}}},
                          {time, 100.5, 102, 100, 101.5, 30, 0, 0, {{101, 10, 5, 4}}}});
}

std::string refusal(const char* module, std::int64_t time) {
    return std::string(module) + ": bar at time " + std::to_string(time) +
           " is outside the calendar range the workspace can represent (years -32767 to 32767)";
}

TEST(BarTimeRange, EveryChartHistoryWorkspaceRefusesTimesOutsideTheCalendarRange) {
    struct Row {
        const char* what;
        std::int64_t time;
        bool chartRefuses; // chart and footprint: seconds, or milliseconds above 100000000000
        bool tpoRefuses;   // seconds only
    } rows[] = {
        {"64-bit minimum", kMin, true, true},
        {"64-bit maximum", kMax, true, true},
        {"one second before year -32767", kFirstSecond - 1, true, true},
        {"first second of year -32767", kFirstSecond, false, false},
        {"epoch", 0, false, false},
        {"largest time read as seconds", 100'000'000'000, false, false},
        {"last second of year 32767", kLastSecond, false, false},
        {"one second past year 32767", kLastSecond + 1, false, true},
        {"a millisecond time of 2024", 1'718'631'000'000, false, true},
        {"last millisecond of year 32767", kLastSecond * 1000 + 999, false, true},
        {"one millisecond past year 32767", (kLastSecond + 1) * 1000, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string doc = documentWith(r.time);

        const ChartPtr chart(quorvane_chart_v2_compute_workspace_from_json("ES", doc.c_str(), 0.25));
        if (r.chartRefuses) {
            EXPECT_FALSE(chart);
            EXPECT_EQ(std::string(quorvane_last_error_message()), refusal("chart_v2", r.time));
        } else {
            ASSERT_TRUE(chart) << quorvane_last_error_message();
            ASSERT_EQ(chart->bar_count, 2u);
            EXPECT_EQ(chart->bars[1].time, r.time); // carried through unchanged
        }

        const FootprintPtr footprint(quorvane_footprint_v2_compute_workspace_from_json("ES", doc.c_str(), 0.25));
        if (r.chartRefuses) {
            EXPECT_FALSE(footprint);
            EXPECT_EQ(std::string(quorvane_last_error_message()), refusal("footprint_v2", r.time));
        } else {
            ASSERT_TRUE(footprint) << quorvane_last_error_message();
            ASSERT_EQ(footprint->bar_count, 2u);
            EXPECT_EQ(footprint->bars[1].time, r.time);
            EXPECT_EQ(footprint->bars[1].row_count, 1u);
        }

        // Round-the-clock sessions, so that a bar at any time of day is in one.
        const TpoPtr tpo(quorvane_tpo_v2_compute_workspace_from_json("ES", doc.c_str(), 0.25, 8, 0, 0, 2));
        if (r.tpoRefuses) {
            EXPECT_FALSE(tpo);
            EXPECT_EQ(std::string(quorvane_last_error_message()), refusal("tpo_v2", r.time));
        } else {
            ASSERT_TRUE(tpo) << quorvane_last_error_message();
            EXPECT_GE(tpo->session_count, 1u);
            std::uint64_t volume = 0;
            for (std::size_t i = 0; i < tpo->session_count; ++i)
                volume += tpo->sessions[i].total_volume;
            EXPECT_GT(volume, 0u);
        }
    }
}

// The refusal comes before the other checks of the document's content: a hostile time in a
// footprint without levels is named, not reported as missing footprint data.
TEST(BarTimeRange, RefusalComesBeforeTheDocumentsOtherChecks) {
    const std::string noLevels = wsjson::chart({{kMin, 1, 2, 1, 2, 1, 0, 0, {}}});
    EXPECT_EQ(quorvane_footprint_v2_compute_workspace_from_json("ES", noLevels.c_str(), 0.25), nullptr);
    EXPECT_EQ(std::string(quorvane_last_error_message()), refusal("footprint_v2", kMin));
    EXPECT_EQ(quorvane_tpo_v2_compute_workspace_from_json("ES", noLevels.c_str(), 0.25, 1, 0, 0, 0), nullptr);
    EXPECT_EQ(std::string(quorvane_last_error_message()), refusal("tpo_v2", kMin));
}

} // namespace
