// The regime classifier: Wilder's ATR, +DI, -DI and ADX and each bar's ATR percentile and label
// against the reference, the label bounds, the 89-bar start (which the waiting note names), a
// flat series, the confidence, and the window's tape and pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "QuantFixture.h"
#include "core/Theme.h"
#include "data/BarCache.h"
#include "engine_bridge/EngineHandle.h"
#include "quant/RegimeClassifierWindow.h"
#include "quant/regime.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quanttest;

namespace {

std::vector<regime::Bar> fixtureHlc() {
    std::vector<regime::Bar> out;
    for (const QuorvaneBar& b : fixtureBars("one_symbol.csv").value("AAPL"))
        out.push_back({b.high, b.low, b.close});
    return out;
}

std::vector<QuorvaneBar> flatBars(int count) {
    return dayBars(0, count, [](int) { return 42.0; });
}

} // namespace

TEST(RegimeIndicators, MatchTheReference) {
    const QJsonObject g = goldens().value("regimeClassifier").toObject();
    const regime::Classification c = regime::compute(fixtureHlc());
    expectSeries(c.atr, g.value("atr"), "atr");
    expectSeries(c.plusDI, g.value("plusDI"), "+DI");
    expectSeries(c.minusDI, g.value("minusDI"), "-DI");
    expectSeries(c.adx, g.value("adx"), "adx");
    expectSeries(c.percentile, g.value("percentile"), "percentile");
    const QJsonArray labels = g.value("regimes").toArray();
    ASSERT_EQ(c.regimes.size(), std::size_t(labels.size()));
    for (qsizetype i = 0; i < labels.size(); ++i)
        EXPECT_EQ(int(c.regimes[std::size_t(i)]), labels[i].toInt()) << "bar " << i;
}

TEST(RegimeIndicators, LabelBounds) {
    const struct {
        double adx, p;
        regime::Regime r;
    } cases[] = {{25.0, 50, regime::Regime::WeakTrend},    {25.01, 40, regime::Regime::StrongTrend},
                 {25.01, 95, regime::Regime::StrongTrend}, {25.01, 96, regime::Regime::Range},
                 {25.01, 39, regime::Regime::Range},       {15.0, 81, regime::Regime::VolatileRange},
                 {15.0, 80, regime::Regime::Range},        {15.01, 99, regime::Regime::WeakTrend}};
    for (const auto& c : cases)
        EXPECT_EQ(regime::classify(c.adx, c.p), c.r) << c.adx << " / " << c.p;
}

TEST(RegimeIndicators, AFlatSeriesIsAllVolatileRange) {
    std::vector<regime::Bar> flat(100, regime::Bar{42, 42, 42});
    const regime::Classification c = regime::compute(flat);
    EXPECT_EQ(c.classified, 12);
    EXPECT_EQ(c.counts[3], 12);
    EXPECT_EQ(c.percentile.back(), 100.0);
    EXPECT_EQ(c.adx.back(), 0.0);
}

// 6E's range is a few ten-thousandths: its ATR keeps the fifth decimal of the tick ("0.000" said
// nothing), and so does a share under a dollar, priced to the fourth at its level. Closes step
// 0.0002 a day, so Wilder's ATR of their true ranges is 0.0002 exactly.
TEST(RegimeClassifierWindowTest, TheAtrOfAEuroFutureKeepsItsFifthDecimal) {
    const struct {
        const char* symbol;
        double level;
        const char* atr;
    } cases[] = {{"6E", 1.08, "0.00020"}, {"PNNY", 0.80, "0.0002"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        EngineHandle engine;
        BarCache::instance().clearForTest();
        const double level = c.level;
        engine.ingestBars(EngineHandle::seedForKey(QString::fromLatin1(c.symbol)),
                          dayBars(0, 120, [level](int d) { return level + (d % 2 ? 0.0002 : 0.0); }));
        SymbolBus bus;
        RegimeClassifierWindow w(&engine, &bus);
        bus.setSymbol(QString::fromLatin1(c.symbol));
        ASSERT_TRUE(w.hasData());
        const testing_support::RecordedTexts texts = paintedWords(w);
        EXPECT_TRUE(texts.says(QString::fromLatin1(c.atr))) << texts.all().join('|').toStdString();
        BarCache::instance().clearForTest();
    }
}

TEST(RegimeClassifierWindowTest, NinetyBarsStartTheTapeAndTheNoteSaysSo) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    const std::uint64_t id = EngineHandle::seedForKey(QStringLiteral("AAPL"));
    SymbolBus bus;
    RegimeClassifierWindow w(&engine, &bus);
    // 79 to 88 bars classify nothing: the note names the count that does.
    for (int bars : {78, 85, 88}) {
        engine.ingestBars(id, flatBars(bars));
        BarCache::instance().clearForTest();
        w.recompute();
        EXPECT_FALSE(w.hasData()) << bars;
        EXPECT_EQ(w.emptyText(), QStringLiteral("Awaiting bars for AAPL — need ≥ 89 to classify…"));
    }
    engine.ingestBars(id, flatBars(89));
    BarCache::instance().clearForTest();
    w.recompute();
    ASSERT_TRUE(w.hasData());
    EXPECT_EQ(w.classification().classified, 1);
    QColor colour;
    EXPECT_EQ(w.status(&colour), QStringLiteral("conf 100%"));
    EXPECT_EQ(colour, kShort);

    engine.ingestBars(id, fixtureBars("one_symbol.csv").value("AAPL"));
    BarCache::instance().clearForTest();
    w.recompute();
    ASSERT_TRUE(w.hasData());
    EXPECT_EQ(w.classification().classified, 240 - 88);
    const QImage img = painted(w, "quant-regime-classifier.png");
    // The tape: its first 88 bars unclassified, the rest in regime colours.
    int unclassified = 0, ranged = 0;
    for (int x = 10; x < 950; ++x) {
        const QColor c = img.pixelColor(x, 90);
        unclassified += c == kBorderStrong && x < 340 ? 1 : 0;
        ranged += c == kTextDimmed && x >= 360 ? 1 : 0;
        EXPECT_FALSE(x < 340 && c == kTextDimmed) << "nothing classified before the 89th bar, x " << x;
    }
    EXPECT_GT(unclassified, 300);
    EXPECT_GT(ranged, 100);
    engine.ingestBars(id, {});
    BarCache::instance().clearForTest();
}

// Two years of daily bars climbing 1 a day, each bar's high and low half a point either side of
// its close: every true range is 1.5 (the high against the close before), so Wilder's ATR is 1.5
// on each bar it is defined. The window reads the newest 250 days as held; thinned to 250, a bar
// spanned two or three days and the ATR read 2.9.
TEST(RegimeClassifierWindowTest, TwoYearsOfDailyBarsMeasureTheDaysRange) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    std::vector<QuorvaneBar> days = dayBars(0, 600, [](int d) { return 100.0 + d; });
    for (QuorvaneBar& b : days) {
        b.high = b.close + 0.5;
        b.low = b.close - 0.5;
    }
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("RCDAYS")), days);
    SymbolBus bus;
    RegimeClassifierWindow w(&engine, &bus);
    bus.setSymbol(QStringLiteral("RCDAYS"));
    const std::vector<double>& atr = w.classification().atr;
    ASSERT_EQ(atr.size(), 250u);
    for (std::size_t i = 14; i < atr.size(); ++i)
        ASSERT_NEAR(atr[i], 1.5, 1e-9) << i;
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("RCDAYS")), {});
    BarCache::instance().clearForTest();
}
