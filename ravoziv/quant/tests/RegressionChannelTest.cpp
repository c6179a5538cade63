// The regression channel: the fit against the reference at three lookbacks, flat and constant
// closes, and the window over the engine's bars through the bar cache: the lookback needs more
// bars than it spans, the shared symbol is followed, the subtitle's words and the pixels.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QRegularExpression>
#include <QLineEdit>
#include <QSpinBox>

#include "QuantFixture.h"
#include "core/Theme.h"
#include "data/BarCache.h"
#include "engine_bridge/EngineHandle.h"
#include "quant/RegressionChannelWindow.h"
#include "quant/channel.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quanttest;

namespace {

std::vector<double> fixtureCloses() {
    std::vector<double> closes;
    for (const QuorvaneBar& b : fixtureBars("one_symbol.csv").value("AAPL"))
        closes.push_back(b.close);
    return closes;
}

} // namespace

TEST(ChannelFit, MatchesTheReferenceAtEachLookback) {
    const std::vector<double> all = fixtureCloses();
    for (const QJsonValue& v : goldens().value("regressionChannel").toArray()) {
        const QJsonObject g = v.toObject();
        const int L = g.value("L").toInt();
        const channel::Fit f = channel::fit(std::vector<double>(all.end() - L, all.end()));
        EXPECT_TRUE(near(f.a, g.value("a").toDouble())) << L;
        EXPECT_TRUE(near(f.b, g.value("b").toDouble())) << L;
        EXPECT_TRUE(near(f.sigma, g.value("sigma").toDouble())) << L;
        EXPECT_TRUE(near(f.r2, g.value("r2").toDouble())) << L;
        EXPECT_TRUE(near(f.z, g.value("z").toDouble())) << L;
        EXPECT_TRUE(near(f.bps, g.value("bps").toDouble())) << L;
    }
}

TEST(ChannelFit, ConstantAndExactCloses) {
    const channel::Fit flat = channel::fit(std::vector<double>(30, 12.5));
    EXPECT_EQ(flat.b, 0.0);
    EXPECT_EQ(flat.r2, 0.0);
    EXPECT_EQ(flat.sigma, 0.0);
    std::vector<double> line;
    for (int i = 0; i < 30; ++i)
        line.push_back(10 + 0.5 * i);
    const channel::Fit exact = channel::fit(line);
    EXPECT_NEAR(exact.b, 0.5, 1e-12);
    EXPECT_NEAR(exact.r2, 1.0, 1e-12);
    EXPECT_NEAR(exact.z, 0.0, 1e-3) << "the last close on the line";
}

TEST(RegressionChannelWindowTest, FitsTheEnginesBarsAndFollowsTheSymbol) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), fixtureBars("one_symbol.csv").value("AAPL"));
    SymbolBus bus;
    RegressionChannelWindow w(&engine, &bus);
    const QJsonObject g = goldens().value("regressionChannel").toArray()[1].toObject();
    ASSERT_EQ(w.closes().size(), 100u);
    EXPECT_TRUE(near(w.fitted().a, g.value("a").toDouble()));
    EXPECT_TRUE(near(w.fitted().sigma, g.value("sigma").toDouble()));
    EXPECT_TRUE(near(w.fitted().r2, g.value("r2").toDouble()));
    QColor colour;
    EXPECT_EQ(w.subtitle(&colour), QStringLiteral("AAPL · UP · 7.7 bps/bar · R² 0.452 · 0.65σ · 100 bars"));
    EXPECT_EQ(colour, kLong);

    const QImage img = painted(w, "quant-regression-channel.png");
    EXPECT_GT(pixelsLike(img, QRect(QPoint(10, 90), QPoint(890, 620)), kTextPrimary, QColor(5, 5, 8)), 100)
        << "the closes";
    EXPECT_GT(pixelsLike(img, QRect(QPoint(10, 90), QPoint(890, 620)), kLong, QColor(5, 5, 8)), 100) << "the fit";

    // 240 bars held: a lookback of 240 needs at least 241.
    w.lookbackBox()->setValue(240);
    EXPECT_TRUE(w.closes().empty());
    EXPECT_EQ(w.subtitle(&colour), QStringLiteral("AAPL · —"));
    w.lookbackBox()->setValue(230);
    EXPECT_EQ(w.closes().size(), 230u);

    bus.setSymbol(QStringLiteral("MSFT"));
    EXPECT_EQ(w.symbol(), QStringLiteral("MSFT"));
    EXPECT_EQ(w.symbolField()->text(), QStringLiteral("MSFT"));
    EXPECT_TRUE(w.closes().empty()) << "no bars held for MSFT";
    w.symbolField()->setText(QStringLiteral(" "));
    w.onParamsChanged();
    EXPECT_EQ(w.symbol(), QStringLiteral("AAPL"));
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), {});
    BarCache::instance().clearForTest();
}

TEST(RegressionChannelWindowTest, NoEngineWaitsForBars) {
    RegressionChannelWindow w(nullptr, nullptr);
    EXPECT_TRUE(w.closes().empty());
    const QImage img = painted(w, "quant-regression-channel-empty.png");
    EXPECT_EQ(pixelsLike(img, QRect(QPoint(10, 90), QPoint(890, 620)), kLong, kBgCard), 0);
}

// Two years of daily closes climbing 1 a day: over its lookback the channel's line climbs 1 a
// bar and fits exactly. The window reads the newest 250 days as held; thinned to 250, a bar
// stood for two or three days and the line climbed 2.4 a bar.
TEST(RegressionChannelWindowTest, TwoYearsOfDailyBarsSlopePerDay) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("RGDAYS")),
                      dayBars(0, 600, [](int d) { return 100.0 + d; }));
    SymbolBus bus;
    RegressionChannelWindow w(&engine, &bus);
    bus.setSymbol(QStringLiteral("RGDAYS"));
    ASSERT_FALSE(w.closes().empty());
    EXPECT_EQ(w.closes().back(), 699.0);
    EXPECT_NEAR(w.fitted().b, 1.0, 1e-9);
    EXPECT_NEAR(w.fitted().a, 700.0 - double(w.closes().size()), 1e-6);
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("RGDAYS")), {});
    BarCache::instance().clearForTest();
}

// 6E's closes move in ten-thousandths around 1.08: the price axis writes each grid line to the
// fifth decimal, each of its own, not "1.08" on every line.
TEST(RegressionChannelWindowTest, AEuroFuturesAxisIsWrittenInItsTicks) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("6E")),
                      dayBars(0, 300, [](int d) { return 1.08 + 0.00005 * double(d % 40); }));
    SymbolBus bus;
    RegressionChannelWindow w(&engine, &bus);
    bus.setSymbol(QStringLiteral("6E"));
    ASSERT_FALSE(w.closes().empty());
    const testing_support::RecordedTexts texts = paintedWords(w);
    QStringList axis;
    const QRegularExpression fifth(QStringLiteral("^1\\.0[0-9]{4}$"));
    for (const QString& t : texts.all())
        if (fifth.match(t.trimmed()).hasMatch() && !axis.contains(t.trimmed()))
            axis << t.trimmed();
    EXPECT_GE(axis.size(), 8) << texts.all().join('|').toStdString();
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("6E")), {});
    BarCache::instance().clearForTest();
}
