// Volatility, channel, VWAP, volume and trailing-stop studies against tables computed from
// their textbook definitions in exact arithmetic (tests/data/make_golden.py) over the
// committed one-minute fixture, plus the edge cases each definition singles out.
#include "studies/Study.h"
#include "studies/StudyRegistry.h"
#include "StudyTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvane::studies {
namespace {

using testkit::closes;
using testkit::ohlc;
using testkit::seriesOf;

using Inputs = std::vector<std::pair<const char*, InputValue>>;

StudyOutput runStudy(const char* type, const std::vector<Bar>& bars, const Inputs& inputs = {}, int hour = 0) {
    auto study = createStudy(type);
    EXPECT_TRUE(study) << type;
    for (auto& [k, v] : inputs)
        study->inputValues[k] = v;
    StudyOutput out;
    study->compute(seriesOf(bars, 60, true, hour), 0, out);
    return out;
}

// A line of the output by table column: "name" is a subgraph's values, "name/2" its
// lower band edge.
const std::vector<double>* column(const StudyOutput& out, const std::string& name) {
    const bool lowerEdge = name.size() > 2 && name.compare(name.size() - 2, 2, "/2") == 0;
    const std::string base = lowerEdge ? name.substr(0, name.size() - 2) : name;
    for (const Subgraph& g : out.subgraphs) {
        if (g.name == base)
            return lowerEdge ? &g.values2 : &g.values;
    }
    return nullptr;
}

TEST(ClassicStudiesTest, ComputedStudiesMatchTheirExactReferenceTables) {
    struct Case {
        const char* type;
        Inputs inputs;
        const char* table;
        std::vector<std::string> lines; // output line for each table column, "" to skip
        size_t firstValue;              // warm-up: NaN exactly before, in every line
    };
    const Case cases[] = {
        {"atr", {}, "atr_14.csv", {"ATR"}, 14},
        {"adx", {}, "adx_14.csv", {"ADX", "+DI", "-DI"}, 14},
        {"bb", {}, "bb_20_2.csv", {"Basis", "Upper", "Lower"}, 19},
        {"keltner", {}, "keltner_20_10_2.csv", {"Mid", "Upper", "Lower"}, 19},
        {"donchian", {}, "donchian_20.csv", {"Upper", "Upper/2", "Mid"}, 19},
        {"vwap", {{"boundary", InputValue::ofInt(7)}}, "vwap_7.csv", {"VWAP", "", "", "", ""}, 0},
        {"vwapbands",
         {{"boundary", InputValue::ofInt(7)}},
         "vwap_7.csv",
         {"VWAP", "+/-1s", "+/-1s/2", "+2s", "-2s"},
         0},
        {"obv", {}, "obv.csv", {"OBV"}, 0},
        {"supertrend", {}, "supertrend_10_3.csv", {"Up", "Down"}, 10},
        {"psar", {}, "psar_2_20.csv", {"SAR"}, 1},
    };
    const std::vector<Bar> bars = testkit::fixtureBars();
    ASSERT_EQ(bars.size(), 80u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const StudyOutput out = runStudy(c.type, bars, c.inputs);
        const auto table = testkit::readCsv(c.table);
        ASSERT_EQ(table.size(), bars.size());
        ASSERT_EQ(table[0].size(), c.lines.size());
        size_t compared = 0;
        for (size_t col = 0; col < c.lines.size(); ++col) {
            if (c.lines[col].empty())
                continue;
            const std::vector<double>* values = column(out, c.lines[col]);
            ASSERT_TRUE(values) << c.lines[col];
            ASSERT_EQ(values->size(), bars.size()) << c.lines[col];
            for (size_t i = 0; i < bars.size(); ++i) {
                const double want = testkit::cellValue(table[i][col]);
                const double got = (*values)[i];
                if (std::isnan(want)) {
                    EXPECT_TRUE(std::isnan(got)) << c.lines[col] << " bar " << i << " = " << got;
                    continue;
                }
                ASSERT_FALSE(std::isnan(got)) << c.lines[col] << " bar " << i;
                EXPECT_NEAR(got, want, std::max(std::fabs(want), 1.0) * 1e-9) << c.lines[col] << " bar " << i;
                ++compared;
            }
        }
        EXPECT_GT(compared, 40u);
        for (const Subgraph& g : out.subgraphs) {
            for (size_t i = 0; i < c.firstValue; ++i)
                EXPECT_TRUE(std::isnan(g.values[i])) << g.name << " bar " << i;
        }
    }
    // The ADX line itself starts at bar 2n - 1, the directional lines at n.
    const StudyOutput adx = runStudy("adx", bars);
    EXPECT_TRUE(std::isnan(adx.subgraphs[0].values[26]));
    EXPECT_FALSE(std::isnan(adx.subgraphs[0].values[27]));
    EXPECT_FALSE(std::isnan(adx.subgraphs[1].values[14]));
}

// Rising bars with a fixed range: high = c + 1, low = c - 1.
std::vector<Bar> trend(int n, double from, double stepBy, int64_t t0 = 1700000040) {
    std::vector<Bar> bars;
    for (int i = 0; i < n; ++i) {
        const double c = from + stepBy * i;
        bars.push_back(ohlc(t0 + 60 * i, c - stepBy * 0.5, c + 1, c - 1, c, 100));
    }
    return bars;
}

TEST(ClassicStudiesTest, AverageTrueRangeAndDirectionalMovementEdges) {
    // ATR(14): all NaN on 14 bars; on 15 bars only bar 14, the mean true range of 1..14.
    const auto fifteen = trend(15, 100, 0.5);
    EXPECT_TRUE(std::isnan(runStudy("atr", {fifteen.begin(), fifteen.begin() + 14}).subgraphs[0].values[13]));
    const auto atr = runStudy("atr", fifteen).subgraphs[0].values;
    EXPECT_TRUE(std::isnan(atr[13]));
    EXPECT_DOUBLE_EQ(atr[14], 2.0); // range 2 beats a 0.5 gap
    // Period 1 is the raw true range from bar 1.
    const auto raw = runStudy("atr", fifteen, {{"period", InputValue::ofInt(0)}}).subgraphs[0].values;
    EXPECT_TRUE(std::isnan(raw[0]));
    EXPECT_DOUBLE_EQ(raw[1], 2.0);
    // A flat series: the directional lines and ADX are 0, not NaN.
    const auto flat = closes(std::vector<double>(40, 25.0));
    const auto dmi = runStudy("adx", flat);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(dmi.subgraphs[k].values[39], 0.0) << k;
    EXPECT_TRUE(dmi.fixedRange);
    EXPECT_EQ(dmi.rangeMax, 100);
    ASSERT_EQ(dmi.levels.size(), 1u);
    EXPECT_EQ(dmi.levels[0].value, 25);
    EXPECT_TRUE(dmi.levels[0].dashed);
    // ADX(14) has its first value at bar 27 as soon as bar 27 exists.
    const auto up = trend(28, 100, 1);
    const auto adx28 = runStudy("adx", up);
    EXPECT_FALSE(std::isnan(adx28.subgraphs[0].values[27]));
    EXPECT_DOUBLE_EQ(adx28.subgraphs[1].values[27], 50.0); // +DM 1 against a true range of 2
    EXPECT_EQ(adx28.subgraphs[2].values[27], 0.0);         // nothing but up moves
    EXPECT_DOUBLE_EQ(adx28.subgraphs[0].values[27], 100.0);
    // An inside bar gives neither directional move: +DI and -DI shrink together.
    std::vector<Bar> inside = up;
    inside.push_back(ohlc(inside.back().time + 60, 127, 127.5, 126.5, 127, 100));
    const auto after = runStudy("adx", inside);
    EXPECT_LT(after.subgraphs[1].values[28], after.subgraphs[1].values[27]);
    EXPECT_EQ(after.subgraphs[2].values[28], 0.0);
}

TEST(ClassicStudiesTest, ANanLeavesTheWindowOrTheDay) {
    std::vector<Bar> bars = trend(60, 100, 0.25);
    bars[30].close = std::nan("");
    // Bollinger: only the windows holding bar 30 are blank.
    const auto bb = runStudy("bb", bars, {{"period", InputValue::ofInt(5)}});
    EXPECT_FALSE(std::isnan(bb.subgraphs[0].values[29]));
    for (size_t i = 30; i < 35; ++i)
        EXPECT_TRUE(std::isnan(bb.subgraphs[1].values[i])) << i;
    EXPECT_FALSE(std::isnan(bb.subgraphs[1].values[35]));
    // Keltner: the bar itself (and the true range reading its close) show nothing, the
    // channel carries on.
    const auto kc = runStudy("keltner", bars);
    EXPECT_TRUE(std::isnan(kc.subgraphs[0].values[30]));
    EXPECT_TRUE(std::isnan(kc.subgraphs[1].values[31]));
    EXPECT_FALSE(std::isnan(kc.subgraphs[0].values[31]));
    EXPECT_FALSE(std::isnan(kc.subgraphs[1].values[59]));
    // VWAP: the day goes on without the bar.
    for (const char* type : {"vwap", "vwapbands"}) {
        const auto v = runStudy(type, bars);
        EXPECT_TRUE(std::isnan(v.subgraphs[0].values[30])) << type;
        EXPECT_FALSE(std::isnan(v.subgraphs[0].values[31])) << type;
        EXPECT_FALSE(std::isnan(v.subgraphs[0].values[59])) << type;
    }
    // Donchian: a NaN high on an earlier bar is passed over, one on this bar blanks it.
    std::vector<Bar> d = trend(30, 100, 0.25);
    d[25].high = std::nan("");
    const auto dc = runStudy("donchian", d, {{"period", InputValue::ofInt(5)}});
    EXPECT_TRUE(std::isnan(dc.subgraphs[0].values[25]));
    EXPECT_DOUBLE_EQ(dc.subgraphs[0].values[26], d[26].high);
}

TEST(ClassicStudiesTest, ChannelAndVolumeEdges) {
    const auto bars = trend(40, 100, 0.5);
    // Keltner with ATR 30: Mid from bar 19, the bands from bar 30; mult 0 collapses them.
    const auto kc = runStudy("keltner", bars, {{"atr", InputValue::ofInt(30)}});
    EXPECT_FALSE(std::isnan(kc.subgraphs[0].values[19]));
    EXPECT_TRUE(std::isnan(kc.subgraphs[1].values[29]));
    EXPECT_FALSE(std::isnan(kc.subgraphs[1].values[30]));
    const auto zero = runStudy("keltner", bars, {{"mult", InputValue::ofReal(0)}});
    EXPECT_EQ(zero.subgraphs[1].values[39], zero.subgraphs[0].values[39]);
    EXPECT_EQ(zero.subgraphs[2].values[39], zero.subgraphs[0].values[39]);
    // Donchian(20) on 19 bars is blank, on 20 only bar 19 has the channel; one band line.
    const auto d19 = runStudy("donchian", {bars.begin(), bars.begin() + 19});
    for (double v : d19.subgraphs[0].values)
        EXPECT_TRUE(std::isnan(v));
    const auto d20 = runStudy("donchian", {bars.begin(), bars.begin() + 20});
    ASSERT_EQ(d20.subgraphs.size(), 2u);
    EXPECT_EQ(d20.subgraphs[0].style, SubgraphStyle::Band);
    EXPECT_DOUBLE_EQ(d20.subgraphs[0].values[19], bars[19].high);
    EXPECT_DOUBLE_EQ(d20.subgraphs[0].values2[19], bars[0].low);
    EXPECT_DOUBLE_EQ(d20.subgraphs[1].values[19], (bars[19].high + bars[0].low) * 0.5);
    EXPECT_TRUE(std::isnan(d20.subgraphs[0].values2[18]));
    // OBV: closes 10, 11, 11, 9 with volumes 5, 6, 7, 8.
    std::vector<Bar> o = closes({10, 11, 11, 9});
    for (size_t i = 0; i < o.size(); ++i)
        o[i].volume = double(5 + i);
    EXPECT_EQ(runStudy("obv", o).subgraphs[0].values, (std::vector<double>{0, 6, 6, -2}));
    EXPECT_EQ(runStudy("obv", {o[0]}).subgraphs[0].values, (std::vector<double>{0}));
    EXPECT_TRUE(runStudy("obv", {}).subgraphs.at(0).values.empty());
    // Volume: a doji is an up bar; a NaN close a down bar; never both.
    std::vector<Bar> v = {ohlc(0, 10, 11, 9, 10, 5), ohlc(60, 10, 11, 9, 9, 6), ohlc(120, 10, 11, 9, std::nan(""), 7)};
    const auto vol = runStudy("volume", v);
    ASSERT_EQ(vol.subgraphs.size(), 2u);
    EXPECT_EQ(vol.subgraphs[0].values[0], 5);
    EXPECT_TRUE(std::isnan(vol.subgraphs[1].values[0]));
    EXPECT_TRUE(std::isnan(vol.subgraphs[0].values[1]));
    EXPECT_EQ(vol.subgraphs[1].values[1], 6);
    EXPECT_EQ(vol.subgraphs[1].values[2], 7);
}

TEST(ClassicStudiesTest, VwapDaysAndBands) {
    // Two bars in one day, typical prices 10 and 20, volumes 1 and 3.
    std::vector<Bar> two = {ohlc(86400 + 3600, 10, 10, 10, 10, 1), ohlc(86400 + 3660, 20, 20, 20, 20, 3)};
    const auto bands = runStudy("vwapbands", two);
    ASSERT_EQ(bands.subgraphs.size(), 4u);
    EXPECT_EQ(bands.subgraphs[0].values[0], 10.0);
    EXPECT_EQ(bands.subgraphs[1].values[0], 10.0); // no spread on the day's first bar
    EXPECT_DOUBLE_EQ(bands.subgraphs[0].values[1], 17.5);
    const double sigma = std::sqrt(325.0 - 306.25);
    EXPECT_NEAR(bands.subgraphs[1].values[1], 17.5 + sigma, 1e-12);
    EXPECT_NEAR(bands.subgraphs[1].values2[1], 17.5 - sigma, 1e-12);
    EXPECT_NEAR(bands.subgraphs[2].values[1], 17.5 + 2 * sigma, 1e-12);
    EXPECT_NEAR(bands.subgraphs[3].values[1], 17.5 - 2 * sigma, 1e-12);
    EXPECT_EQ(bands.target, 0);
    // A day boundary at 13:00 UTC on a series whose own day starts at 22:00; zero volume
    // weighs one; seconds and milliseconds give the same days.
    std::vector<Bar> day;
    const int64_t t0 = 1767571200 + 12 * 3600; // 12:00 UTC
    for (int i = 0; i < 120; ++i)
        day.push_back(ohlc(t0 + 60 * i, 100 + i, 100 + i, 100 + i, 100 + i, i % 2 ? 0 : 4));
    std::vector<Bar> ms = day;
    for (Bar& b : ms)
        b.time *= 1000;
    for (const char* type : {"vwap", "vwapbands"}) {
        SCOPED_TRACE(type);
        const auto auto22 = runStudy(type, day, {}, 22);
        EXPECT_NE(auto22.subgraphs[0].values[60], 160.0);
        const auto at13 = runStudy(type, day, {{"boundary", InputValue::ofInt(13)}}, 22);
        EXPECT_EQ(at13.subgraphs[0].values[60], 160.0);
        EXPECT_DOUBLE_EQ(at13.subgraphs[0].values[61], (160.0 * 4 + 161.0) / 5.0);
        const auto inMs = runStudy(type, ms, {{"boundary", InputValue::ofInt(13)}}, 22);
        EXPECT_TRUE(testkit::sameValues(inMs.subgraphs[0].values, at13.subgraphs[0].values));
        // Boundary 0 rolls at midnight UTC and says so.
        const auto at0 = runStudy(type, day, {{"boundary", InputValue::ofInt(0)}}, 22);
        EXPECT_EQ(at0.subgraphs[0].values[0], 100.0);
        EXPECT_TRUE(runStudy(type, {}).subgraphs[0].values.empty());
    }
}

TEST(ClassicStudiesTest, TrailingStopEdges) {
    // Supertrend(10): blank on 10 bars; on 11 bars only "Up" at bar 10.
    const auto rise = trend(11, 100, 0.5);
    EXPECT_TRUE(std::isnan(runStudy("supertrend", {rise.begin(), rise.begin() + 10}).subgraphs[0].values[9]));
    const auto st11 = runStudy("supertrend", rise);
    EXPECT_FALSE(std::isnan(st11.subgraphs[0].values[10]));
    EXPECT_TRUE(std::isnan(st11.subgraphs[1].values[10]));
    // A rise then a hard fall: the line ratchets up, flips down on the crossing bar, then
    // only falls.
    std::vector<Bar> path = trend(30, 100, 0.5);
    for (int i = 1; i <= 30; ++i) {
        const double c = 114.5 - 1.5 * i;
        path.push_back(ohlc(path.back().time + 60, c + 0.75, c + 1, c - 1, c, 100));
    }
    const auto st = runStudy("supertrend", path);
    size_t flip = 0;
    for (size_t i = 11; i < path.size(); ++i) {
        const bool up = !std::isnan(st.subgraphs[0].values[i]);
        EXPECT_NE(up, !std::isnan(st.subgraphs[1].values[i])) << i;
        if (!up && flip == 0)
            flip = i;
        if (flip == 0 && i > 10)
            EXPECT_GE(st.subgraphs[0].values[i], st.subgraphs[0].values[i - 1]) << i;
        if (flip != 0 && i > flip)
            EXPECT_LE(st.subgraphs[1].values[i], st.subgraphs[1].values[i - 1]) << i;
    }
    ASSERT_GT(flip, 30u);
    EXPECT_GT(st.subgraphs[1].values[flip], path[flip].close);
    // Parabolic SAR: NaN on one bar, only bar 1 on two; the factor grows by step to max;
    // a reversal dot sits at the finished trend's highest high, this bar's included.
    EXPECT_TRUE(std::isnan(runStudy("psar", {path[0]}).subgraphs[0].values[0]));
    const auto two = runStudy("psar", {path[0], path[1]}).subgraphs[0].values;
    EXPECT_TRUE(std::isnan(two[0]));
    EXPECT_EQ(two[1], path[0].low);
    const auto sar = runStudy("psar", path).subgraphs[0].values;
    size_t rev = 0;
    for (size_t i = 2; i < path.size() && rev == 0; ++i) {
        if (sar[i] > path[i].low)
            rev = i;
    }
    ASSERT_GE(rev, 30u); // the first bar of the decline already breaks the stop
    double highest = 0;
    for (size_t i = 1; i <= rev; ++i)
        highest = std::max(highest, path[i].high);
    EXPECT_EQ(sar[rev], highest);
    // max below step acts as step: the factor never grows, so the stop trails slower.
    const auto slow = runStudy("psar", path, {{"max", InputValue::ofReal(0.001)}}).subgraphs[0].values;
    EXPECT_LT(slow[25], sar[25]);
}

TEST(ClassicStudiesTest, LabelsShowTheValuesComputedWith) {
    struct Case {
        const char* type;
        const char* key;
        int64_t stored;
        const char* label;
    };
    const Case cases[] = {
        {"atr", "period", 14, "ATR(14)"},
        {"atr", "period", 0, "ATR(1)"},
        {"adx", "period", 1, "ADX / DMI(2)"},
        {"bb", "period", 20, "Bollinger Bands(20)"},
        {"keltner", "period", 20, "Keltner Channels(20)"},
        {"keltner", "period", 1, "Keltner Channels(2)"},
        {"donchian", "period", 20, "Donchian(20)"},
        {"donchian", "period", -3, "Donchian(2)"},
        {"supertrend", "period", 10, "Supertrend(10)"},
        {"supertrend", "period", 0, "Supertrend(2)"},
        {"vwap", "boundary", -1, "VWAP"},
        {"vwap", "boundary", 0, "VWAP (roll 00Z)"},
        {"vwap", "boundary", 9, "VWAP (roll 09Z)"},
        {"vwap", "boundary", 40, "VWAP (roll 23Z)"},
        {"vwapbands", "boundary", -1, "VWAP Bands"},
        {"vwapbands", "boundary", 0, "VWAP Bands (roll 00Z)"},
        {"vwapbands", "boundary", 13, "VWAP Bands (roll 13Z)"},
    };
    for (const Case& c : cases) {
        auto s = createStudy(c.type);
        s->inputValues[c.key] = InputValue::ofInt(c.stored);
        EXPECT_EQ(s->label(), c.label);
    }
    for (const char* type : {"volume", "obv", "psar"}) {
        auto s = createStudy(type);
        EXPECT_EQ(s->label(), s->displayName());
    }
}

} // namespace
} // namespace quorvane::studies
