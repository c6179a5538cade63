// The indicator kernels against figures computed apart from them: a plain Python reference
// written from the indicators' definitions produced the committed goldens from the committed
// bar fixtures; every series, level and word must meet them at 1e-9 relative (relative to the
// price level for the figures built from prices). Hand cases pin the rules the fixtures may
// not reach: pivot levels, the clustering of support and resistance, swing labels and patterns.
#include "panels/indicators/indicators.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace quorvane;
using namespace quorvane::indicators;

namespace {

QJsonDocument readJson(const QString& name) {
    QFile f(QStringLiteral(QUORVANE_INDICATOR_DATA "/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return QJsonDocument::fromJson(f.readAll());
}

Bars fixtureBars(const QString& name) {
    Bars bars;
    for (const QJsonValue& v : readJson(QStringLiteral("bars_%1.json").arg(name)).array()) {
        const QJsonObject o = v.toObject();
        QuorvaneBar b{};
        b.time = int64_t(o.value(QLatin1String("time")).toDouble());
        b.open = o.value(QLatin1String("open")).toDouble();
        b.high = o.value(QLatin1String("high")).toDouble();
        b.low = o.value(QLatin1String("low")).toDouble();
        b.close = o.value(QLatin1String("close")).toDouble();
        b.volume = o.value(QLatin1String("volume")).toDouble();
        b.buy_volume = o.value(QLatin1String("buy_volume")).toDouble();
        b.sell_volume = o.value(QLatin1String("sell_volume")).toDouble();
        bars.push_back(b);
    }
    return bars;
}

void expectNear(double want, double got, double scale, const std::string& what) {
    EXPECT_LE(std::fabs(want - got), 1e-9 * std::max(std::fabs(want), scale)) << what << ": " << want << " vs " << got;
}

// A golden series (null = missing) against a kernel's; `scale` is the magnitude the error is
// taken relative to when the value itself is small.
void expectSeries(const QJsonValue& want, const Series& got, double scale, const std::string& what) {
    const QJsonArray a = want.toArray();
    ASSERT_EQ(std::size_t(a.size()), got.size()) << what;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const std::string at = what + "[" + std::to_string(i) + "]";
        if (a[i].isNull())
            EXPECT_TRUE(std::isnan(got[std::size_t(i)])) << at;
        else
            expectNear(a[i].toDouble(), got[std::size_t(i)], scale, at);
    }
}

std::string text(const QJsonValue& v) { return v.toString().toStdString(); }

class GoldenKernels : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        bars = fixtureBars(QLatin1String(GetParam()));
        golden = readJson(QStringLiteral("golden_%1.json").arg(QLatin1String(GetParam()))).object();
        ASSERT_FALSE(bars.empty());
        ASSERT_EQ(golden.value(QLatin1String("bars")).toInt(), int(bars.size()));
        for (const QuorvaneBar& b : bars)
            price = std::max(price, std::fabs(b.close));
    }
    QJsonObject key(const char* name) const { return golden.value(QLatin1String(name)).toObject(); }

    Bars bars;
    QJsonObject golden;
    double price = 1;
};

TEST_P(GoldenKernels, DonchianChannelsAndWord) {
    for (const auto& [name, entry, exit] :
         {std::tuple{"donchian_20_10", 20, 10}, std::tuple{"donchian_55_20", 55, 20}}) {
        const QJsonObject g = key(name);
        const Donchian d = donchian(bars, entry, exit);
        expectSeries(g["upper"], d.upper, price, std::string(name) + ".upper");
        expectSeries(g["lower"], d.lower, price, std::string(name) + ".lower");
        expectSeries(g["middle"], d.middle, price, std::string(name) + ".middle");
        expectSeries(g["exitUpper"], d.exitUpper, price, std::string(name) + ".exitUpper");
        expectSeries(g["exitLower"], d.exitLower, price, std::string(name) + ".exitLower");
        EXPECT_EQ(text(g["word"]), donchianWord(donchianState(bars, d, exit))) << name;
    }
}

TEST_P(GoldenKernels, SqueezeBandsFlagsAndRawMomentum) {
    for (const auto& [name, period] : {std::pair{"squeeze_20", 20}, std::pair{"squeeze_12", 12}}) {
        const QJsonObject g = key(name);
        const Squeeze s = squeeze(bars, period);
        const std::string n(name);
        expectSeries(g["ema"], s.ema, price, n + ".ema");
        expectSeries(g["atr"], s.atr, price, n + ".atr");
        // Bollinger from E[x²] − mean²: at prices near 1e5 its error is relative to the price.
        expectSeries(g["bbUpper"], s.bbUpper, price, n + ".bbUpper");
        expectSeries(g["bbLower"], s.bbLower, price, n + ".bbLower");
        expectSeries(g["kcUpper"], s.kcUpper, price, n + ".kcUpper");
        expectSeries(g["kcLower"], s.kcLower, price, n + ".kcLower");
        expectSeries(g["momentum"], s.momentum, price, n + ".momentum");
        const QJsonArray on = g["on"].toArray();
        ASSERT_EQ(std::size_t(on.size()), s.on.size());
        for (qsizetype i = 0; i < on.size(); ++i)
            EXPECT_EQ(on[i].toBool(), bool(s.on[std::size_t(i)])) << n << ".on[" << i << "]";
        EXPECT_EQ(g["run"].toInt(), squeezeRun(s)) << n;
    }
}

TEST_P(GoldenKernels, IchimokuShiftedSpansWithGaps) {
    if (bars.size() < 80) { // the window waits for 80 bars; the reference leaves it out too
        EXPECT_FALSE(golden.contains(QLatin1String("ichimoku")));
        return;
    }
    const QJsonObject g = key("ichimoku");
    const Ichimoku k = ichimoku(bars);
    expectSeries(g["tenkan"], k.tenkan, price, "tenkan");
    expectSeries(g["kijun"], k.kijun, price, "kijun");
    expectSeries(g["spanA"], k.spanA, price, "spanA");
    expectSeries(g["spanB"], k.spanB, price, "spanB");
    expectSeries(g["chikou"], k.chikou, price, "chikou");
    EXPECT_EQ(text(g["word"]), ichimokuWord(ichimokuState(bars, k)));
    // Span A from slot 51, span B from 77, both 26 past the last bar.
    EXPECT_TRUE(std::isnan(k.spanA[50]));
    EXPECT_FALSE(std::isnan(k.spanA[51]));
    EXPECT_TRUE(std::isnan(k.spanB[76]));
    EXPECT_FALSE(std::isnan(k.spanB[77]));
    EXPECT_EQ(k.spanB.size(), bars.size() + 26);
}

TEST_P(GoldenKernels, ChoppinessIndexAndRegime) {
    for (const auto& [name, period] : {std::pair{"chop_14", 14}, std::pair{"chop_30", 30}}) {
        const QJsonObject g = key(name);
        const Series ci = choppiness(bars, period);
        expectSeries(g["index"], ci, 1, name);
        EXPECT_EQ(text(g["word"]), choppinessRegime(ci.back())) << name;
    }
}

TEST_P(GoldenKernels, SupportAndResistanceLevels) {
    for (const auto& [name, k, mult] : {std::tuple{"sr_5_0.5", 5, 0.5}, std::tuple{"sr_3_1.25", 3, 1.25}}) {
        const QJsonObject g = key(name);
        const SrResult r = supportResistance(bars, k, mult);
        ASSERT_EQ(text(g["outcome"]), "LEVELS") << name << ": the fixtures are chosen to find levels";
        ASSERT_EQ(r.outcome, SrOutcome::Levels) << name;
        expectNear(g["atr"].toDouble(), r.atr, price, std::string(name) + ".atr");
        expectNear(g["band"].toDouble(), r.band, price, std::string(name) + ".band");
        const QJsonArray levels = g["levels"].toArray();
        ASSERT_EQ(std::size_t(levels.size()), r.levels.size()) << name;
        for (qsizetype i = 0; i < levels.size(); ++i) {
            const QJsonObject l = levels[i].toObject();
            const SrLevel& got = r.levels[std::size_t(i)];
            EXPECT_DOUBLE_EQ(l["price"].toDouble(), got.price) << name << " level " << i;
            EXPECT_EQ(l["touches"].toInt(), got.touches) << name << " level " << i;
            EXPECT_EQ(l["lastTouch"].toInt(), got.lastTouch) << name << " level " << i;
            EXPECT_EQ(l["support"].toBool(), got.support) << name << " level " << i;
        }
        EXPECT_EQ(g["pivotCount"].toInt(), int(srPivots(bars, k).size())) << name;
    }
}

TEST_P(GoldenKernels, PivotPointsFloorAndCamarilla) {
    for (const auto& [name, method] :
         {std::pair{"pivots_floor", PivotMethod::Floor}, std::pair{"pivots_camarilla", PivotMethod::Camarilla}}) {
        const QJsonObject g = key(name);
        const PivotResult r = pivotPoints(bars, method);
        const QJsonArray labels = g["labels"].toArray();
        ASSERT_EQ(std::size_t(labels.size()), r.levels.size()) << name;
        Series prices;
        for (qsizetype i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(text(labels[i]), r.levels[std::size_t(i)].label) << name;
            prices.push_back(r.levels[std::size_t(i)].price);
        }
        expectSeries(g["prices"], prices, price, name);
        expectNear(g["pivot"].toDouble(), r.pivot, price, name);
        expectNear(g["high"].toDouble(), r.priorHigh, price, name);
        expectNear(g["low"].toDouble(), r.priorLow, price, name);
    }
}

TEST_P(GoldenKernels, FibonacciSwingAndLevels) {
    for (const auto& [name, look] : {std::pair{"fib_100", 100}, std::pair{"fib_40", 40}}) {
        if (!golden.contains(QLatin1String(name)))
            continue;
        const QJsonObject g = key(name);
        const Fibonacci f = fibonacci(bars, look);
        EXPECT_EQ(g["swingHighIndex"].toInt(), f.swingHighIndex) << name;
        EXPECT_EQ(g["swingLowIndex"].toInt(), f.swingLowIndex) << name;
        EXPECT_EQ(g["uptrend"].toBool(), f.uptrend) << name;
        expectSeries(g["prices"], f.prices, price, name);
    }
}

TEST_P(GoldenKernels, VolumeDeltaAndOnBalanceVolumeWithDivergence) {
    const QJsonObject c = key("cvd");
    const Cvd cvd = cumulativeVolumeDelta(bars);
    expectSeries(c["delta"], cvd.delta, 1, "cvd.delta");
    expectSeries(c["cumulative"], cvd.cumulative, 1, "cvd.cumulative");
    const std::string cv = text(c["verdict"]);
    const Divergence d = divergence(closesOf(bars), cvd.cumulative);
    EXPECT_EQ(cv.rfind("BEARISH", 0) == 0, d == Divergence::Bearish) << cv;
    EXPECT_EQ(cv.rfind("BULLISH", 0) == 0, d == Divergence::Bullish) << cv;
    EXPECT_EQ(cv == "No divergence", d == Divergence::InLine) << cv;
    EXPECT_EQ(cv.empty(), d == Divergence::None) << cv;

    const QJsonObject o = key("obv");
    const Series obv = onBalanceVolume(bars);
    expectSeries(o["obv"], obv, 1, "obv");
    EXPECT_EQ(obv[0], 0.0);
    const std::string os = text(o["signal"]);
    const Divergence s = divergence(closesOf(bars), obv);
    EXPECT_EQ(os.rfind("BEARISH", 0) == 0, s == Divergence::Bearish) << os;
    EXPECT_EQ(os.rfind("BULLISH", 0) == 0, s == Divergence::Bullish) << os;
    EXPECT_EQ(os == "In-line", s == Divergence::InLine) << os;
}

TEST_P(GoldenKernels, WilliamsPercentR) {
    for (const auto& [name, period] : {std::pair{"willr_14", 14}, std::pair{"willr_3", 3}}) {
        const QJsonObject g = key(name);
        const Series r = williamsR(bars, period);
        expectSeries(g["r"], r, 1, name);
        EXPECT_EQ(text(g["zone"]), williamsZone(r.back())) << name;
    }
}

TEST_P(GoldenKernels, AnchoredVwapBandsAndZ) {
    for (const auto& [name, anchor] : {std::pair{"avwap_100", 100}, std::pair{"avwap_35", 35}}) {
        const QJsonObject g = key(name);
        const Avwap a = anchoredVwap(bars, anchor);
        EXPECT_EQ(g["anchorBar"].toInt(), a.anchorBar) << name;
        const std::string n(name);
        expectSeries(g["vwap"], a.vwap, price, n + ".vwap");
        // σ from E[x²] − mean²: relative to the price level.
        expectSeries(g["upper1"], a.upper1, price, n + ".upper1");
        expectSeries(g["lower1"], a.lower1, price, n + ".lower1");
        expectSeries(g["upper2"], a.upper2, price, n + ".upper2");
        expectSeries(g["lower2"], a.lower2, price, n + ".lower2");
        // z divides by σ, so its error scales with price / σ.
        const double sigma = a.upper1.back() - a.vwap.back();
        expectNear(g["z"].toDouble(), avwapZ(bars, a), sigma > 1e-9 ? price / sigma : 1, n + ".z");
    }
}

TEST_P(GoldenKernels, SwingStructureAndDoublePatterns) {
    for (const auto& [name, len, prox, window] :
         {std::tuple{"patterns_5_1.0_30", 5, 1.0, 30}, std::tuple{"patterns_3_2.5_60", 3, 2.5, 60}}) {
        const QJsonObject g = key(name);
        const Structure s = swingStructure(bars, len, prox, window);
        const QJsonArray pivots = g["pivots"].toArray();
        ASSERT_EQ(std::size_t(pivots.size()), s.pivots.size()) << name;
        for (qsizetype i = 0; i < pivots.size(); ++i) {
            const QJsonObject p = pivots[i].toObject();
            const SwingPivot& got = s.pivots[std::size_t(i)];
            EXPECT_EQ(p["bar"].toInt(), got.bar) << name << " pivot " << i;
            EXPECT_DOUBLE_EQ(p["price"].toDouble(), got.price) << name << " pivot " << i;
            EXPECT_EQ(p["isHigh"].toBool(), got.isHigh) << name << " pivot " << i;
            EXPECT_EQ(p["label"].toInt(), got.label) << name << " pivot " << i;
        }
        const QJsonArray patterns = g["patterns"].toArray();
        ASSERT_EQ(std::size_t(patterns.size()), s.patterns.size()) << name;
        for (qsizetype i = 0; i < patterns.size(); ++i) {
            const QJsonObject p = patterns[i].toObject();
            const DoublePattern& got = s.patterns[std::size_t(i)];
            EXPECT_EQ(p["barB"].toInt(), got.barB) << name << " pattern " << i;
            EXPECT_EQ(p["barA"].toInt(), got.barA) << name << " pattern " << i;
            EXPECT_EQ(p["isTop"].toBool(), got.isTop) << name << " pattern " << i;
        }
        const Trend t = structureTrend(s.pivots);
        EXPECT_EQ(text(g["trend"]), t == Trend::Up ? "UPTREND" : t == Trend::Down ? "DOWNTREND" : "RANGING") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenKernels, ::testing::Values("equity", "future", "crypto", "short"));

// ---- hand cases ----

QuorvaneBar bar(double high, double low, double close, double volume = 0) {
    QuorvaneBar b{};
    b.high = high;
    b.low = low;
    b.open = close;
    b.close = close;
    b.volume = volume;
    return b;
}

TEST(PivotLevels, FloorAndCamarillaOfAKnownRange) {
    // Nine bars spanning 100..110 before the last; the last makes a new high that must not count.
    Bars bars(9, bar(108, 102, 105));
    bars[3] = bar(110, 104, 105);
    bars[6] = bar(106, 100, 103);
    bars.push_back(bar(120, 104, 105));
    const PivotResult floor = pivotPoints(bars, PivotMethod::Floor);
    const std::vector<std::pair<std::string, double>> want{{"R3", 125}, {"R2", 115}, {"R1", 110}, {"P", 105},
                                                           {"S1", 100}, {"S2", 95},  {"S3", 85}};
    ASSERT_EQ(floor.levels.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(floor.levels[i].label, want[i].first);
        EXPECT_NEAR(floor.levels[i].price, want[i].second, 1e-9) << want[i].first;
    }
    const PivotResult cam = pivotPoints(bars, PivotMethod::Camarilla);
    ASSERT_EQ(cam.levels.size(), 9u);
    EXPECT_EQ(cam.levels[0].label, "H4");
    EXPECT_NEAR(cam.levels[0].price, 110.5, 1e-9);
    EXPECT_NEAR(cam.levels[1].price, 107.75, 1e-9);
    EXPECT_NEAR(cam.levels[3].price, 105 + 11.0 / 12.0, 1e-9);
    EXPECT_NEAR(cam.levels[8].price, 99.5, 1e-9);
    EXPECT_EQ(cam.pivot, 105);
}

TEST(SupportResistance, ClustersFromTheirLowestPivotAtTheLowerMedian) {
    const auto pivot = [](double price, int bar) { return SrPivot{price, bar, true}; };
    // 100.0, 100.4, 100.8 with a band of 0.5: 100.8 is measured from 100.0, so it starts a
    // level of its own, which one touch drops.
    std::vector<SrLevel> levels = srLevels({pivot(100.8, 30), pivot(100.0, 10), pivot(100.4, 20)}, 0.5, 99);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].price, 100.0); // the lower of two
    EXPECT_EQ(levels[0].touches, 2);
    EXPECT_EQ(levels[0].lastTouch, 20);
    EXPECT_FALSE(levels[0].support); // at or above the close is resistance
    // Four in a cluster take the second lowest.
    levels = srLevels({pivot(50.3, 1), pivot(50.0, 2), pivot(50.2, 3), pivot(50.1, 4)}, 0.5, 60);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].price, 50.1);
    EXPECT_TRUE(levels[0].support);
    // Twelve two-touch levels: the ten latest survive, listed highest first.
    std::vector<SrPivot> many;
    for (int i = 0; i < 12; ++i) {
        many.push_back(pivot(10.0 * (i + 1), 2 * i));
        many.push_back(pivot(10.0 * (i + 1) + 0.1, 2 * i + 1));
    }
    levels = srLevels(many, 0.5, 1000);
    ASSERT_EQ(levels.size(), 10u);
    EXPECT_EQ(levels.front().price, 120.0);
    EXPECT_EQ(levels.back().price, 30.0);
}

TEST(SupportResistance, EqualHighsCountOnlyToTheRight) {
    Bars bars(11, bar(10, 9, 9.5));
    bars[5] = bar(12, 8, 10);
    bars[6] = bar(12, 8, 10); // equal to the right of bar 5: bar 5 still a pivot, bar 6 not
    std::vector<SrPivot> p = srPivots(bars, 2);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].bar, 5);
    EXPECT_TRUE(p[0].high); // both a high and a low, the high first
    EXPECT_EQ(p[1].bar, 5);
    EXPECT_FALSE(p[1].high);
    // Identical bars have no pivots, and the band never drops below 0.0001.
    const Bars flat(40, bar(10, 10, 10));
    const SrResult r = supportResistance(flat, 5, 0.5);
    EXPECT_EQ(r.outcome, SrOutcome::NoPivots);
    EXPECT_EQ(supportResistance(Bars(33, bar(10, 9, 9.5)), 5, 0.5).outcome, SrOutcome::NotEnoughBars);
    EXPECT_EQ(srMinimumBars(5), 34);
    EXPECT_EQ(srMinimumBars(20), 94);
}

TEST(Choppiness, FlatWindowsStayAtFiftyAndAStraightTrendIsZero) {
    const Series flat = choppiness(Bars(30, bar(10, 10, 10)), 14);
    EXPECT_EQ(flat.back(), 50.0);
    EXPECT_STREQ(choppinessRegime(50), "TRANSITIONING");
    Bars trend;
    for (int i = 0; i < 30; ++i)
        trend.push_back(bar(10 + i + 1, 10 + i, 10 + i + 1));
    EXPECT_NEAR(choppiness(trend, 14).back(), 0.0, 1e-9);
    EXPECT_STREQ(choppinessRegime(38.2), "TRANSITIONING");
    EXPECT_STREQ(choppinessRegime(61.8), "TRANSITIONING");
    EXPECT_STREQ(choppinessRegime(38.1), "STRONG TREND");
    EXPECT_STREQ(choppinessRegime(61.9), "CHOPPY");
}

// A channel without width has no edge to break: every bar at one price (a halted or untraded
// symbol) would close on both edges at once and read as a long breakout. A real channel of any
// size, a coin's under a cent or a share's one cent, still breaks out at its edge.
TEST(Donchian, AChannelWithoutWidthIsNoRange) {
    const struct {
        const char* name;
        QuorvaneBar before, last; // 29 bars of `before`, then `last`
        DonchianState want;
    } cases[] = {
        {"every bar at 10", bar(10, 10, 10), bar(10, 10, 10), DonchianState::NoRange},
        // A spread or crude that sat at zero: no width, as a plot reads it.
        {"every bar at 0", bar(0, 0, 0), bar(0, 0, 0), DonchianState::NoRange},
        {"every bar at SHIB's 0.00001234", bar(0.00001234, 0.00001234, 0.00001234),
         bar(0.00001234, 0.00001234, 0.00001234), DonchianState::NoRange},
        {"a cent wide, closing at the top", bar(10.01, 10, 10), bar(10.01, 10, 10.01), DonchianState::LongBreakout},
        {"a cent wide, closing at the bottom", bar(10.01, 10, 10.01), bar(10.01, 10, 10), DonchianState::ShortBreakout},
        {"SHIB a step wide, closing at the top", bar(0.00001235, 0.00001234, 0.00001234),
         bar(0.00001235, 0.00001234, 0.00001235), DonchianState::LongBreakout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bars bars(29, c.before);
        bars.push_back(c.last);
        const Donchian d = donchian(bars, 20, 10);
        EXPECT_EQ(donchianState(bars, d, 10), c.want);
    }
    EXPECT_STREQ(donchianWord(DonchianState::NoRange), "NO RANGE");
}

TEST(WilliamsR, FlatWindowIsMinusFiftyAndTheZonesAreInclusive) {
    Bars bars(20, bar(10, 10, 10));
    const Series r = williamsR(bars, 14);
    EXPECT_EQ(r[13], 0.0); // before the period: neutral, never drawn
    EXPECT_EQ(r.back(), -50.0);
    EXPECT_STREQ(williamsZone(-20), "MID-ZONE");
    EXPECT_STREQ(williamsZone(-80), "MID-ZONE");
    EXPECT_STREQ(williamsZone(-19.9), "OVERBOUGHT");
    EXPECT_STREQ(williamsZone(-80.1), "OVERSOLD");
}

TEST(SqueezeAndVwap, FlatSeriesHasNoSqueezeAndZeroVolumeWeighsOne) {
    const Squeeze s = squeeze(Bars(60, bar(10, 10, 10)), 20);
    EXPECT_FALSE(s.on.back()); // bands coincide; the comparisons are strict
    Bars bars(30, bar(11, 9, 10, 0));
    const Avwap a = anchoredVwap(bars, 100);
    EXPECT_EQ(a.anchorBar, 0);
    EXPECT_EQ(a.vwap.back(), 10.0);
    EXPECT_EQ(avwapZ(bars, a), 0.0); // σ = 0
    EXPECT_EQ(anchoredVwap(Bars(250, bar(11, 9, 10)), 100).anchorBar, 149);
}

TEST(SwingStructure, NearDoublesPairAtEverySizeAndBelowZero) {
    // Tops 22 and 22.1 (0.45 % apart) and bottoms 9 and 9.05 (0.55 %) pair within 1 %, for a
    // share, for crude 40 under it, where the same tops are -18 and -17.9, and for a coin at
    // 0.000000022, whose tops 0.0000000001 apart are as far apart as the share's.
    const struct {
        double shift, scale;
    } sizes[] = {{0.0, 1.0}, {-40.0, 1.0}, {0.0, 1e-9}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.shift + size.scale);
        const auto at = [&](double v) { return (v + size.shift) * size.scale; };
        Bars bars(31, bar(at(15), at(14), at(14.5)));
        const auto setHigh = [&](int i, double h) { bars[std::size_t(i)] = bar(at(h), at(14), at(14.5)); };
        const auto setLow = [&](int i, double l) { bars[std::size_t(i)] = bar(at(15), at(l), at(14.5)); };
        setHigh(3, 20);
        setLow(7, 10);
        setHigh(11, 22);
        setLow(15, 12);
        setHigh(19, 22.1);
        setLow(23, 9);
        setLow(27, 9.05);
        const Structure s = swingStructure(bars, 2, 1.0, 30);
        ASSERT_EQ(s.pivots.size(), 7u);
        ASSERT_EQ(s.patterns.size(), 2u);
        EXPECT_TRUE(s.patterns[0].isTop);
        EXPECT_EQ(s.patterns[0].barA, 11);
        EXPECT_EQ(s.patterns[0].barB, 19);
        EXPECT_FALSE(s.patterns[1].isTop);
        EXPECT_EQ(s.patterns[1].barA, 23);
        EXPECT_EQ(s.patterns[1].barB, 27);
    }
}

TEST(SwingStructure, LabelsPatternsAndTrend) {
    // Highs 20, 22, 22 and lows 10, 12, 9 at pivots two bars apart on each side, for a share and
    // for crude 40 under it: the swings rise and fall alike, so each pivot reads the same label
    // (taking "a price above 0" for "a swing before it" read every high below zero HH).
    Bars bars;
    for (const double shift : {-40.0, 0.0}) {
        SCOPED_TRACE(shift);
        bars.assign(31, bar(15 + shift, 14 + shift, 14.5 + shift));
        const auto setHigh = [&](int i, double h) { bars[std::size_t(i)] = bar(h + shift, 14 + shift, 14.5 + shift); };
        const auto setLow = [&](int i, double l) { bars[std::size_t(i)] = bar(15 + shift, l + shift, 14.5 + shift); };
        setHigh(3, 20);
        setLow(7, 10);
        setHigh(11, 22);
        setLow(15, 12);
        setHigh(19, 22); // equal to the previous high: LH
        setLow(23, 9);   // lower: LL
        setLow(27, 9);   // equal: LL
        const Structure labelled = swingStructure(bars, 2, 1.0, 30);
        ASSERT_EQ(labelled.pivots.size(), 7u);
        const int want[] = {HH, LL, HH, HL, LH, LL, LL};
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_EQ(labelled.pivots[i].label, want[i]) << i;
    }
    const Structure s = swingStructure(bars, 2, 1.0, 30); // the share's
    // Double top 22/22 (bars 11, 19) and double bottom 9/9 (bars 23, 27); 10 and 9 are 10 % apart.
    ASSERT_EQ(s.patterns.size(), 2u);
    EXPECT_TRUE(s.patterns[0].isTop);
    EXPECT_EQ(s.patterns[0].barA, 11);
    EXPECT_EQ(s.patterns[0].barB, 19);
    EXPECT_FALSE(s.patterns[1].isTop);
    EXPECT_EQ(s.patterns[1].barB, 27);
    // A window of 7 bars is too short for the 8 between the tops.
    EXPECT_EQ(swingStructure(bars, 2, 1.0, 7).patterns.size(), 1u);
    // HH + HL against LH + LL: 6 to 4 is ranging, 7 to 4 an uptrend.
    std::vector<SwingPivot> p;
    for (int i = 0; i < 6; ++i)
        p.push_back({i, 1, true, HH});
    for (int i = 0; i < 4; ++i)
        p.push_back({i, 1, true, LL});
    EXPECT_EQ(structureTrend(p), Trend::Ranging);
    p.push_back({0, 1, true, HL});
    EXPECT_EQ(structureTrend(p), Trend::Up);
}

TEST(VolumeFlow, OnBalanceStartsAtZeroAndEqualExtremesNeverDiverge) {
    Bars bars{bar(1, 1, 10, 500), bar(1, 1, 11, 100), bar(1, 1, 11, 70), bar(1, 1, 9, 40)};
    EXPECT_EQ(onBalanceVolume(bars), (Series{0, 100, 100, 60}));
    Series price(60, 10), flow(60, 5);
    EXPECT_EQ(divergence(Series(59, 1), Series(59, 1)), Divergence::None);
    EXPECT_EQ(divergence(price, flow), Divergence::InLine);
    price[55] = 12; // recent higher high
    flow[30] = 9;   // prior flow high above the recent one
    EXPECT_EQ(divergence(price, flow), Divergence::Bearish);
    price[30] = 12; // equal highs: no higher high
    EXPECT_EQ(divergence(price, flow), Divergence::InLine);
    // No split in the bars: the delta is zero and the kernel says so.
    EXPECT_FALSE(cumulativeVolumeDelta(bars).hasSplit);
    bars[2].buy_volume = 50;
    bars[2].sell_volume = 20;
    const Cvd c = cumulativeVolumeDelta(bars);
    EXPECT_TRUE(c.hasSplit);
    EXPECT_EQ(c.cumulative, (Series{0, 0, 30, 30}));
}

} // namespace
