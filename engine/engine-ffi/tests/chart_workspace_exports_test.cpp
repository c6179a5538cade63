// The exported chart and footprint workspaces over small documents: bar records, tiers,
// clusters, merged footprint rows and totals, ownership, and every failure text.
#include "engine_owned.h"
#include "quorvane_engine.h"
#include "workspace_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <string>

using wsjson::Bar;
using wsjson::Level;

namespace {

using ChartPtr = EngineOwned<QuorvaneChartV2Workspace, quorvane_chart_v2_free_workspace>;
using FootprintPtr = EngineOwned<QuorvaneFootprintV2Workspace, quorvane_footprint_v2_free_workspace>;

// Hands the new workspace to an owner that frees it, or gives an empty owner on failure. The last
// error is left for the test to read.
ChartPtr chart(const std::string& json, double tick = 0.25, const char* symbol = "ES") {
    return ChartPtr(quorvane_chart_v2_compute_workspace_from_json(symbol, json.c_str(), tick));
}
FootprintPtr footprint(const std::string& json, double tick = 0.25, const char* symbol = "ES") {
    return FootprintPtr(quorvane_footprint_v2_compute_workspace_from_json(symbol, json.c_str(), tick));
}

// 31 bars peaking at bar 15 with rising buying pressure.
std::vector<Bar> peakBars(std::vector<Level> swingLevels) {
    std::vector<Bar> bars;
    for (int i = 0; i < 31; ++i) {
        // Bar 15 has the high of 110 and its neighbours 109.5; the two ends, bars 0 and 30, have
        // 102.5. That leaves a single highest bar with 15 bars on each side.
        const double h = 110 - 0.5 * std::abs(i - 15);
        bars.push_back(Bar{1000 + i * 60, h - 1, h, h - 2, h - 0.5, 30, 20, 10, {}});
    }
    // No other bar gets levels, so a cluster can come from bar 15 alone.
    bars[15].levels = std::move(swingLevels);
    return bars;
}

TEST(ChartWorkspaceExport, BarsTiersAndSymbol) {
    std::vector<Bar> bars = peakBars({{109.9, 20, 0, 3}});
    // The first two bars are replaced by small round ones, so that the averaged values of bar 1
    // can be worked out by hand.
    bars[0] = Bar{1000, 9, 12, 8, 11, 5, 0, 0, {}};
    bars[1] = Bar{1060, 10, 12, 9, 11, 7, 4, 3, {}};
    const auto ws = chart(wsjson::chart(bars, "JSONSYM"), 0.25, "ESZ4");
    ASSERT_TRUE(ws) << quorvane_last_error_message();
    EXPECT_STREQ(ws->symbol, "ESZ4"); // the argument, not the document's symbol
    EXPECT_EQ(ws->tick_size, 0.25);
    ASSERT_EQ(ws->bar_count, 31u);
    const QuorvaneChartV2HaBar& b1 = ws->bars[1];
    EXPECT_EQ(b1.time, 1060);
    // Bar 0 opens at 9 and averages (9 + 12 + 8 + 11) / 4 = 10, and the midpoint of 9 and 10 is
    // 9.5. The close below is bar 1's own average, (10 + 12 + 9 + 11) / 4 = 10.5.
    EXPECT_EQ(b1.ha_open, 9.5);
    EXPECT_EQ(b1.ha_close, 10.5);
    EXPECT_EQ(b1.ha_high, 12);
    EXPECT_EQ(b1.ha_low, 9);
    EXPECT_EQ(b1.close, 11);
    EXPECT_EQ(b1.open, 10);
    EXPECT_EQ(b1.buy_volume, 4);
    EXPECT_EQ(b1.sell_volume, 3);
    for (std::size_t i = 0; i < 30; ++i)
        EXPECT_EQ(ws->bars[i].climax_tier, 0) << i;
    EXPECT_EQ(ws->bars[30].climax_tier, 3); // delta only ever rises: RSI 100
    for (const auto& b : std::span(ws->bars, ws->bar_count))
        for (std::uint8_t r : b.reserved)
            EXPECT_EQ(r, 0);
    // The range has to match the averaged lows and highs, not the raw ones. The footprint test
    // further down expects raw lows and highs.
    double lo = 1e300, hi = -1e300;
    for (const auto& b : std::span(ws->bars, ws->bar_count)) {
        lo = std::min(lo, b.ha_low);
        hi = std::max(hi, b.ha_high);
    }
    EXPECT_EQ(ws->price_min, lo);
    EXPECT_EQ(ws->price_max, hi);
}

TEST(ChartWorkspaceExport, ClustersAtTheSwing) {
    // One side of a level has to reach 20, whatever the total: 12 + 19.99 gives no cluster, 20 + 0
    // does. With 20 on both sides the cluster counts as sell dominant. Prices go to the nearest
    // tick, so 109.9 / 0.25 = 439.6 becomes tick 440, or 110.0. In the last row both levels total
    // 30, and the one with 20 on a side is reported.
    struct Row {
        std::vector<Level> levels;
        std::size_t count;
        double price;
        std::uint8_t sell_dominant;
    } rows[] = {
        {{{109.9, 12, 19.99}}, 0, 0, 0},
        {{{109.9, 20, 0}}, 1, 110.0, 0},
        {{{109.9, 20, 20}}, 1, 110.0, 1},
        {{{100.13, 5, 30}}, 1, 100.25, 1}, // tick 401: the grid price, not the JSON price
        {{{109, 15, 15}, {109.5, 10, 20}}, 1, 109.5, 1},
    };
    for (const Row& r : rows) {
        const auto ws = chart(wsjson::chart(peakBars(r.levels)));
        ASSERT_TRUE(ws);
        ASSERT_EQ(ws->cluster_count, r.count);
        // No clusters means a null array, so the row ends here before clusters[0] is read.
        if (!r.count) {
            EXPECT_EQ(ws->clusters, nullptr);
            continue;
        }
        EXPECT_EQ(ws->clusters[0].bar_index, 15u);
        EXPECT_EQ(ws->clusters[0].price, r.price);
        EXPECT_EQ(ws->clusters[0].sell_dominant, r.sell_dominant);
        EXPECT_EQ(ws->clusters[0].reserved0, 0u);
    }
}

TEST(ChartWorkspaceExport, OptionalBarFieldsAndArrayForm) {
    // The first bar is an array of six values without buy and sell volumes, which must read as 0.
    // The second is an object with the long key names. Both forms may stand in one document.
    const auto ws =
        chart(R"({"ohlc":[[5,1,2,0.5,1.5,10], {"time":6,"open":1,"high":2,"low":1,"close":2,"volume":3}]})");
    ASSERT_TRUE(ws) << quorvane_last_error_message();
    EXPECT_EQ(ws->bar_count, 2u);
    EXPECT_EQ(ws->bars[0].time, 5);
    EXPECT_EQ(ws->bars[0].buy_volume, 0);
    EXPECT_EQ(ws->cluster_count, 0u);
}

TEST(FootprintWorkspaceExport, RowsPocAndTotals) {
    const std::vector<Bar> bars = {
        // Two prices on one tick merge; falling JSON order still gives rising rows.
        Bar{1, 100, 101, 99, 100.5, 50, 0, 0, {{100.5, 1, 1, 1}, {100.01, 2, 3, 4294967290u}, {100.0, 4, 5, 10}}},
        Bar{2, 100, 102, 98.5, 101, 40, 12, 0, {{100, 3, 2, 0}, {100.25, 4, 5, 0}, {100.5, 9, 0, 0}}},
        Bar{3, 101, 103, 100, 102, 30, 0, 0, {}},
        Bar{4, 100, 100, 100, 100, 1, 0, 0, {{100, 0, 0, 0}, {100.25, 0, 0, 0}}},
    };
    const auto ws = footprint(wsjson::chart(bars));
    ASSERT_TRUE(ws) << quorvane_last_error_message();
    ASSERT_EQ(ws->bar_count, 4u);
    const QuorvaneFootprintV2Bar& b0 = ws->bars[0];
    ASSERT_EQ(b0.row_count, 2u);
    EXPECT_EQ(b0.rows[0].price, 100.0);
    // 100.01 / 0.25 = 400.04 falls on tick 400, the same as 100.0, so the two levels add up: 2 + 4
    // bought and 3 + 5 sold. Their trade counts would make 4294967300, which is past the 32-bit
    // limit.
    EXPECT_EQ(b0.rows[0].buy_volume, 6);
    EXPECT_EQ(b0.rows[0].sell_volume, 8);
    EXPECT_EQ(b0.rows[0].trade_count, 4294967295u); // saturated
    EXPECT_EQ(b0.rows[1].price, 100.5);
    // The merged row trades 14 and the row at 100.5 trades 2, so the point of control is row 0.
    EXPECT_EQ(b0.poc_index, 0u);
    EXPECT_EQ(b0.buy_volume, 7); // JSON 0: the rows' sum
    EXPECT_EQ(b0.sell_volume, 9);
    EXPECT_EQ(b0.delta, -2);
    const QuorvaneFootprintV2Bar& b1 = ws->bars[1];
    EXPECT_EQ(b1.poc_index, 1u);  // totals 5, 9, 9: the first maximum
    EXPECT_EQ(b1.buy_volume, 12); // JSON value kept
    // The document gives 0 for the sell side, so the rows' sum 2 + 5 + 0 is used, although the buy
    // side keeps its own 12.
    EXPECT_EQ(b1.sell_volume, 7); // decided on its own
    EXPECT_EQ(ws->bars[2].rows, nullptr);
    EXPECT_EQ(ws->bars[2].row_count, 0u);
    // Every row here has zero volume, and the index still has to point at a real row.
    EXPECT_EQ(ws->bars[3].poc_index, 0u);
    EXPECT_EQ(ws->price_min, 98.5); // raw lows, not rows
    EXPECT_EQ(ws->price_max, 103);
    // The bars' own volumes, 50 + 40 + 30 + 1. The rows of the first bar add up to just 16, so
    // they are not the source.
    EXPECT_EQ(ws->total_volume, 121);
    EXPECT_EQ(ws->total_delta, -2 + 5 + 0 + 0);
}

TEST(FootprintWorkspaceExport, FractionalSizesStayExact) {
    const auto ws = footprint(wsjson::chart({Bar{1, 1, 1, 1, 1, 0.7, 0, 0, {{1, 0.25, 0.125}, {1, 0.125, 0.2}}}}), 0.5);
    ASSERT_TRUE(ws);
    // Exact equality works because 0.25 and 0.125 are exact in binary. 0.2 is not, so the delta
    // below is compared with a tolerance.
    EXPECT_EQ(ws->bars[0].rows[0].buy_volume, 0.375);
    EXPECT_DOUBLE_EQ(ws->bars[0].delta, 0.375 - 0.325);
}

struct FailureRow {
    const char* what;
    const char* symbol;
    const char* json; // nullptr: a null pointer
    double tick;
    const char* expected; // a prefix of the last error after "<module>: "
};

// Must stay above the failure table: the table stores c_str() pointers into this string, and
// globals in one file are initialized from top to bottom.
const std::string kOneBar =
    R"({"ohlc":[{"time":1,"open":1,"high":2,"low":0,"close":1,"volume":1,"levels":[{"p":1,"bv":1}]}]})";
const std::string kNoLevels = R"({"ohlc":[{"time":1,"open":1,"high":2,"low":0,"close":1,"volume":1}]})";

// NaN gets the "> 0" text because it fails that comparison, while infinity passes it and is
// stopped by the finite check. Parse errors are given as prefixes, so details after them, such as
// the position, may vary.
const FailureRow kChartFailures[] = {
    {"zero tick", "ES", kOneBar.c_str(), 0, "tick_size must be > 0"},
    {"negative tick", "ES", kOneBar.c_str(), -0.25, "tick_size must be > 0"},
    {"NaN tick", "ES", kOneBar.c_str(), std::nan(""), "tick_size must be > 0"},
    {"infinite tick", "ES", kOneBar.c_str(), std::numeric_limits<double>::infinity(), "tick_size must be finite"},
    {"null symbol", nullptr, kOneBar.c_str(), 0.25, "symbol pointer is null or not UTF-8"},
    {"bad UTF-8 symbol", "E\xff", kOneBar.c_str(), 0.25, "symbol pointer is null or not UTF-8"},
    {"null JSON", "ES", nullptr, 0.25, "chart_json pointer is null or not UTF-8"},
    {"bad UTF-8 JSON", "ES", "{\"ohlc\":\"\xc3\x28\"}", 0.25, "chart_json pointer is null or not UTF-8"},
    {"missing ohlc", "ES", "{}", 0.25, "JSON parse failed: missing field `ohlc`"},
    {"missing volume", "ES", R"({"ohlc":[{"time":1,"open":1,"high":2,"low":0,"close":1}]})", 0.25,
     "JSON parse failed: missing field `volume`"},
    {"duplicate key", "ES", R"({"ohlc":[],"ohlc":[]})", 0.25, "JSON parse failed: duplicate field `ohlc`"},
    {"wrong type", "ES", R"({"ohlc":[7]})", 0.25, "JSON parse failed: invalid type"},
    {"trailing text", "ES", R"({"ohlc":[]} x)", 0.25, "JSON parse failed: "},
    {"zero bars", "ES", R"({"ohlc":[]})", 0.25, "chart response has zero bars"},
};

// Both exports must refuse each row with the same text behind their own module name. The results
// are expected to be null, so there is nothing to free.
TEST(ChartWorkspaceExport, FailureTexts) {
    for (const FailureRow& r : kChartFailures) {
        EXPECT_EQ(quorvane_chart_v2_compute_workspace_from_json(r.symbol, r.json, r.tick), nullptr) << r.what;
        EXPECT_EQ(std::string(quorvane_last_error_message()).rfind(std::string("chart_v2: ") + r.expected, 0), 0u)
            << r.what << ": " << quorvane_last_error_message();
        EXPECT_EQ(quorvane_footprint_v2_compute_workspace_from_json(r.symbol, r.json, r.tick), nullptr) << r.what;
        EXPECT_EQ(std::string(quorvane_last_error_message()).rfind(std::string("footprint_v2: ") + r.expected, 0), 0u)
            << r.what << ": " << quorvane_last_error_message();
    }
    // The comma operator makes the call first and copies the message afterwards, so `wrong` holds
    // the text of this very failure.
    const std::string wrong = (quorvane_chart_v2_compute_workspace_from_json("ES", R"({"ohlc":[7]})", 0.25),
                               std::string(quorvane_last_error_message()));
    EXPECT_NE(wrong.find("struct ChartJsonBar"), std::string::npos) << wrong;
    EXPECT_NE(wrong.find("line 1 column"), std::string::npos) << wrong;
}

TEST(FootprintWorkspaceExport, NoLevelsAnywhereFails) {
    EXPECT_EQ(footprint(kNoLevels), nullptr);
    // The three escaped bytes are a dash in UTF-8. The space after them has to stay: without it
    // the f of "feed" would be read as another hex digit.
    EXPECT_STREQ(quorvane_last_error_message(),
                 "footprint_v2: no bar had any per-level VAP rows \xE2\x80\x94 feed lacks footprint data");
    // The chart has no such need.
    EXPECT_NE(chart(kNoLevels), nullptr);
}

// A success does not clear the last error, so the text means something only right after a failed
// call. The end of the test also checks that freeing null does nothing harmful.
TEST(ChartWorkspaceExport, SuccessKeepsTheLastError) {
    EXPECT_EQ(chart("{}"), nullptr);
    const std::string before = quorvane_last_error_message();
    EXPECT_TRUE(chart(kOneBar));
    EXPECT_TRUE(footprint(kOneBar));
    EXPECT_EQ(before, quorvane_last_error_message());
    quorvane_chart_v2_free_workspace(nullptr);
    quorvane_footprint_v2_free_workspace(nullptr);
}

} // namespace
