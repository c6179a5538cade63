// Each price study against values computed from its textbook definition in exact
// arithmetic (tests/data/make_golden.py) over the committed one-minute fixture, plus the
// edge cases of the averages and oscillators.
#include "studies/PriceSource.h"
#include "studies/Study.h"
#include "studies/StudyRegistry.h"
#include "StudyTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace quorvane::studies {
namespace {

using testkit::closes;
using testkit::ohlc;
using testkit::seriesOf;

StudyOutput run(const char* type, const std::vector<Bar>& bars,
                std::vector<std::pair<const char*, InputValue>> inputs = {}, bool lastClosed = true) {
    auto study = createStudy(type);
    for (auto& [k, v] : inputs)
        study->inputValues[k] = v;
    StudyOutput out;
    study->compute(seriesOf(bars, 60, lastClosed), 0, out);
    return out;
}

TEST(StudyValuesTest, PriceStudiesMatchTheirExactReferenceTables) {
    struct Case {
        const char* type;
        std::vector<std::pair<const char*, InputValue>> inputs;
        const char* table;
        size_t firstValue; // warm-up: NaN exactly before
    };
    const Case cases[] = {
        {"sma", {{"period", InputValue::ofInt(10)}}, "sma_10.csv", 9},
        {"ema", {{"period", InputValue::ofInt(10)}}, "ema_10.csv", 9},
        {"rsi", {}, "rsi_14.csv", 14},
        {"macd", {}, "macd_12_26_9.csv", 25},
        {"stoch", {}, "stoch_14_3.csv", 13},
        {"cci", {}, "cci_20.csv", 19},
        {"willr", {}, "willr_14.csv", 13},
        {"mfi", {}, "mfi_14.csv", 14},
    };
    const std::vector<Bar> bars = testkit::fixtureBars();
    ASSERT_EQ(bars.size(), 80u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const StudyOutput out = run(c.type, bars, c.inputs);
        const auto table = testkit::readCsv(c.table);
        ASSERT_EQ(table.size(), bars.size());
        ASSERT_EQ(table[0].size(), out.subgraphs.size());
        size_t compared = 0;
        for (size_t line = 0; line < out.subgraphs.size(); ++line) {
            const auto& values = out.subgraphs[line].values;
            ASSERT_EQ(values.size(), bars.size());
            for (size_t i = 0; i < bars.size(); ++i) {
                const double want = testkit::cellValue(table[i][line]);
                if (std::isnan(want)) {
                    EXPECT_TRUE(std::isnan(values[i])) << "line " << line << " bar " << i << " = " << values[i];
                    continue;
                }
                ASSERT_FALSE(std::isnan(values[i])) << "line " << line << " bar " << i;
                EXPECT_NEAR(values[i], want, std::max(std::fabs(want), 1.0) * 1e-9) << "line " << line << " bar " << i;
                ++compared;
            }
        }
        EXPECT_GT(compared, 30u);
        // Nothing before the warm-up in any line.
        for (const Subgraph& g : out.subgraphs) {
            for (size_t i = 0; i < c.firstValue && i < g.values.size(); ++i)
                EXPECT_TRUE(std::isnan(g.values[i])) << g.name << " bar " << i;
        }
    }
}

TEST(StudyValuesTest, MovingAverageEdges) {
    const std::vector<double> twenty = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    const auto bars = closes(twenty);
    for (const char* type : {"sma", "ema"}) {
        SCOPED_TRACE(type);
        const auto out = run(type, bars, {{"period", InputValue::ofInt(20)}});
        ASSERT_EQ(out.subgraphs.size(), 1u);
        EXPECT_EQ(out.target, 0);
        for (size_t i = 0; i < 19; ++i)
            EXPECT_TRUE(std::isnan(out.subgraphs[0].values[i]));
        EXPECT_DOUBLE_EQ(out.subgraphs[0].values[19], 10.5);
        EXPECT_TRUE(
            std::isnan(run(type, closes({1, 2, 3}), {{"period", InputValue::ofInt(5)}}).subgraphs[0].values[2]));
        EXPECT_TRUE(run(type, {}, {}).subgraphs.at(0).values.empty());
        // Stored periods below 2 compute as 2.
        const auto one = run(type, closes({4, 6, 8}), {{"period", InputValue::ofInt(1)}});
        EXPECT_TRUE(std::isnan(one.subgraphs[0].values[0]));
        EXPECT_DOUBLE_EQ(one.subgraphs[0].values[1], 5.0);
        const auto flat = run(type, closes(std::vector<double>(30, 7.25)), {{"period", InputValue::ofInt(5)}});
        EXPECT_EQ(flat.subgraphs[0].values[29], 7.25);
    }
    const auto ema = run("ema", closes({2, 4, 6, 8}), {{"period", InputValue::ofInt(2)}});
    EXPECT_DOUBLE_EQ(ema.subgraphs[0].values[1], 3.0);
    EXPECT_DOUBLE_EQ(ema.subgraphs[0].values[2], 3.0 + 2.0 / 3.0 * 3.0);
}

TEST(StudyValuesTest, SourceRule) {
    Bar b = ohlc(0, 10, 12, 9, 10.5, 900, 300, 500);
    struct Case {
        uint8_t source;
        double value;
    };
    const Case cases[] = {{0, 10.5}, {1, 10},  {2, 12},  {3, 9},     {4, 10.5},  {5, 10.5},  {6, 10.375},
                          {7, 900},  {8, 300}, {9, 500}, {10, -200}, {11, 10.5}, {200, 10.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(sourceValue(b, c.source), c.value) << int(c.source);
    EXPECT_EQ(sourceInput().choices.size(), 7u);
    const std::vector<Bar> two = {b, b};
    const auto delta = run("sma", two, {{"period", InputValue::ofInt(2)}, {"source", InputValue::ofSource(10)}});
    EXPECT_EQ(delta.subgraphs[0].values[1], -200);
}

TEST(StudyValuesTest, ANanLeavesTheSimpleAverageOnceItLeavesTheWindow) {
    std::vector<double> values(12, 2.0);
    values[3] = std::nan("");
    const auto out = run("sma", closes(values), {{"period", InputValue::ofInt(4)}});
    const auto& v = out.subgraphs[0].values;
    for (size_t i = 0; i < 7; ++i)
        EXPECT_TRUE(std::isnan(v[i])) << i;
    for (size_t i = 7; i < 12; ++i)
        EXPECT_EQ(v[i], 2.0) << i;
    const auto ema = run("ema", closes(values), {{"period", InputValue::ofInt(2)}});
    EXPECT_EQ(ema.subgraphs[0].values[2], 2.0);
    EXPECT_TRUE(std::isnan(ema.subgraphs[0].values[11])); // the exponential average keeps it
}

TEST(StudyValuesTest, OscillatorEdges) {
    // A strictly rising series: RSI 100, MFI 100; a flat one has no loss: RSI and MFI 100.
    std::vector<double> rising;
    for (int i = 0; i < 40; ++i)
        rising.push_back(100 + i);
    auto up = closes(rising);
    for (Bar& b : up)
        b.volume = 10;
    EXPECT_EQ(run("rsi", up).subgraphs[0].values[14], 100.0);
    EXPECT_TRUE(std::isnan(run("rsi", up).subgraphs[0].values[13]));
    EXPECT_EQ(run("mfi", up).subgraphs[0].values[14], 100.0);
    EXPECT_TRUE(std::isnan(run("mfi", up).subgraphs[0].values[13]));
    auto down = up;
    std::reverse(down.begin(), down.end());
    for (size_t i = 0; i < down.size(); ++i)
        down[i].time = up[i].time;
    EXPECT_EQ(run("mfi", down).subgraphs[0].values[20], 0.0);
    const auto flat = closes(std::vector<double>(40, 50.0));
    EXPECT_EQ(run("rsi", flat).subgraphs[0].values[20], 100.0);
    EXPECT_EQ(run("mfi", flat).subgraphs[0].values[20], 100.0);
    EXPECT_EQ(run("stoch", flat).subgraphs[0].values[20], 50.0);
    EXPECT_EQ(run("stoch", flat).subgraphs[1].values[20], 50.0);
    EXPECT_EQ(run("cci", flat).subgraphs[0].values[19], 0.0);
    EXPECT_TRUE(std::isnan(run("cci", flat).subgraphs[0].values[18]));
    EXPECT_EQ(run("willr", flat).subgraphs[0].values[13], -50.0);
    EXPECT_TRUE(std::isnan(run("willr", flat).subgraphs[0].values[12]));
    // MACD on 30 bars: the line from bar 25, no signal yet.
    const auto macd = run("macd", closes(std::vector<double>(rising.begin(), rising.begin() + 30)));
    ASSERT_EQ(macd.subgraphs.size(), 3u);
    EXPECT_TRUE(std::isnan(macd.subgraphs[1].values[24]));
    EXPECT_FALSE(std::isnan(macd.subgraphs[1].values[25]));
    for (double v : macd.subgraphs[2].values)
        EXPECT_TRUE(std::isnan(v));
    // Fixed panes.
    const auto stoch = run("stoch", flat);
    EXPECT_TRUE(stoch.fixedRange);
    EXPECT_EQ(stoch.rangeMin, 0);
    EXPECT_EQ(stoch.rangeMax, 100);
    const auto willr = run("willr", flat);
    EXPECT_EQ(willr.rangeMin, -100);
    EXPECT_EQ(willr.rangeMax, 0);
    EXPECT_FALSE(run("cci", flat).fixedRange);
}

// A symbol halted at one price has no deviation from its mean: CCI 0 at every bar, whatever
// the price. The mean of twenty typical prices of 101.37 summed and divided comes out a hair off
// 101.37, and that hair over its own mean deviation read +66.67 (or -66.67) on a flat line.
TEST(StudyValuesTest, AHaltedSymbolsCciIsZeroAtEveryPrice) {
    for (const double price : {101.37, 0.1, 1.1, 98765.43, 0.00000003, 50.0})
        for (const int64_t period : {14, 20}) {
            SCOPED_TRACE(std::to_string(price) + " over " + std::to_string(period));
            const auto out =
                run("cci", closes(std::vector<double>(40, price)), {{"period", InputValue::ofInt(period)}});
            const auto& values = out.subgraphs[0].values;
            EXPECT_TRUE(std::isnan(values[size_t(period) - 2]));
            for (size_t i = size_t(period) - 1; i < values.size(); ++i)
                EXPECT_EQ(values[i], 0.0) << i;
        }
}

// Without a loss the price oscillators read their top, however little the price moved: a
// quiet overnight stretch sits at 100 on the RSI and the MFI, never at a made-up midpoint.
// The climax RSI weighs order flow, where a delta that never changes is neutral (50). The
// values are worked by hand from the Wilder averages and the money flows of each table.
TEST(StudyValuesTest, WithoutALossTheOscillatorsReadTheirTop) {
    const double nan = std::nan("");
    auto series = [](std::vector<double> head, size_t flatTo, double volume) {
        while (head.size() < flatTo)
            head.push_back(head.back());
        std::vector<Bar> bars = closes(head);
        for (Bar& b : bars)
            b.volume = volume;
        return bars;
    };
    struct Case {
        const char* what;
        const char* type;
        std::vector<Bar> bars;
        int64_t period;
        size_t bar;
        double want; // NaN: no value
    };
    const Case cases[] = {
        {"flat closes", "rsi", series({50}, 30, 0), 14, 14, 100},
        {"flat closes, later bar", "rsi", series({50}, 30, 0), 14, 29, 100},
        {"flat closes, shortest period", "rsi", series({50}, 10, 0), 2, 2, 100},
        {"a rise then flat: the gain decays, no loss", "rsi", series({100, 101}, 30, 0), 14, 25, 100},
        // g 0, l 1/14: 100 - 100 / (0 + 1).
        {"one fall then flat", "rsi", series({100, 99}, 30, 0), 14, 14, 0},
        // g = l = 1/14: 100 - 100 / 2.
        {"one rise and one fall", "rsi", series({100, 101, 100}, 30, 0), 14, 14, 50},
        // A missing close inside the seed ends the line, flat or not.
        {"a NaN close in the seed", "rsi", series({50, 50, 50, nan, 50}, 30, 0), 14, 14, nan},
        {"flat, no volume", "mfi", series({50}, 30, 0), 14, 14, 100},
        {"flat, traded", "mfi", series({50}, 30, 10), 14, 20, 100},
        {"a rise then flat", "mfi", series({50, 51}, 30, 10), 14, 15, 100},
        // The fall at bar 1 leaves the window at bar 15.
        {"a fall then flat, fall in the window", "mfi", series({51, 50}, 30, 10), 14, 14, 0},
        {"a fall then flat, fall out of the window", "mfi", series({51, 50}, 30, 10), 14, 15, 100},
        {"flat cumulative delta", "climaxrsi", series({50}, 30, 0), 3, 10, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + ": " + c.what);
        const auto out = run(c.type, c.bars, {{"period", InputValue::ofInt(c.period)}});
        ASSERT_GT(out.subgraphs[0].values.size(), c.bar);
        const double got = out.subgraphs[0].values[c.bar];
        if (std::isnan(c.want))
            EXPECT_TRUE(std::isnan(got)) << got;
        else
            EXPECT_EQ(got, c.want);
    }
}

// A reading at its bound is 0, and the legend prints it with printf: a negative zero there
// reads "-0.00". Closes that keep making the window's high (or low, or stay put) put every
// oscillator at a bound; no study may hand the legend a signed zero for them.
TEST(StudyValuesTest, AReadingAtItsBoundIsAnUnsignedZero) {
    std::vector<double> up, down;
    for (int i = 0; i < 40; ++i) {
        up.push_back(100 + i);
        down.push_back(140 - i);
    }
    const std::pair<const char*, std::vector<Bar>> tables[] = {
        {"rising", closes(up)}, {"falling", closes(down)}, {"flat", closes(std::vector<double>(40, 50.0))}};
    for (const StudyMeta& meta : builtinStudyCatalog())
        for (const auto& [name, bars] : tables) {
            const StudyOutput out = run(meta.typeId.c_str(), bars);
            for (const Subgraph& g : out.subgraphs)
                for (size_t i = 0; i < g.values.size(); ++i)
                    EXPECT_FALSE(g.values[i] == 0 && std::signbit(g.values[i]))
                        << meta.typeId << " " << g.name << " on " << name << " closes, bar " << i;
        }
    // Williams %R at the window's high is exactly 0 (the top of its -100 .. 0 pane).
    const auto willr = run("willr", closes(up)).subgraphs[0].values;
    EXPECT_EQ(willr[13], 0.0);
    EXPECT_FALSE(std::signbit(willr[13]));
    EXPECT_EQ(run("willr", closes(down)).subgraphs[0].values[13], -100.0);
}

TEST(StudyValuesTest, LabelsShowThePeriodComputedWith) {
    struct Case {
        const char* type;
        const char* key;
        int64_t stored;
        const char* label;
    };
    const Case cases[] = {
        {"sma", "period", 20, "SMA(20)"},
        {"sma", "period", 1, "SMA(2)"},
        {"ema", "period", 0, "EMA(2)"},
        {"rsi", "period", 14, "RSI(14)"},
        {"macd", "fast", 12, "MACD(12)"},
        {"macd", "fast", 1, "MACD(2)"},
        {"stoch", "k", 14, "Stochastic(14)"},
        {"stoch", "k", 0, "Stochastic(1)"},
        {"cci", "period", 1, "CCI(2)"},
        {"willr", "period", 14, "Williams %R(14)"},
        {"mfi", "period", -4, "MFI(2)"},
        {"studyma", "period", 1, "SMA(2) - pick a source study"},
        {"climaxrsi", "period", 30, "Climax RSI(30)"},
        {"htfma", "period", 21, "HTF EMA(21)"},
    };
    for (const Case& c : cases) {
        auto s = createStudy(c.type);
        s->inputValues[c.key] = InputValue::ofInt(c.stored);
        EXPECT_EQ(s->label(), c.label);
    }
}

TEST(StudyValuesTest, StudiesReadingOthersDrawNothingWithoutAContext) {
    const auto bars = closes({1, 2, 3, 4, 5, 6});
    for (const char* type : {"studyma", "htfma"}) {
        const auto out = run(type, bars);
        EXPECT_TRUE(out.subgraphs.empty()) << type;
    }
    auto htf = createStudy("htfma");
    EXPECT_EQ(htf->htfMultiple(), 60);
    for (auto [stored, multiple] : {std::pair{1, 2}, {0, 2}, {1000, 480}, {5, 5}}) {
        htf->inputValues["mult"] = InputValue::ofInt(stored);
        EXPECT_EQ(htf->htfMultiple(), multiple);
    }
    // A context without higher-timeframe bars: one all-NaN line.
    StudyContext ctx;
    BarSeries s = seriesOf(bars);
    s.context = &ctx;
    StudyOutput out;
    htf->compute(s, 0, out);
    ASSERT_EQ(out.subgraphs.size(), 1u);
    EXPECT_EQ(out.subgraphs[0].values.size(), bars.size());
    EXPECT_TRUE(std::isnan(out.subgraphs[0].values[5]));
}

} // namespace
} // namespace quorvane::studies
