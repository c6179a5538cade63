// The Hurst exponent: R/S and DFA points and slopes against the reference at 60 and 240 bars,
// the lags that take part, a flat series, the verdict's bounds, and the window over the engine's
// bars with each failure's own message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QLineEdit>
#include <QSpinBox>

#include "QuantFixture.h"
#include "core/Theme.h"
#include "data/BarCache.h"
#include "engine_bridge/EngineHandle.h"
#include "quant/HurstDfaWindow.h"
#include "quant/hurst.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quanttest;

namespace {

void expectPoints(const hurst::Points& actual, const QJsonValue& expected, const char* what) {
    const QJsonArray e = expected.toArray();
    ASSERT_EQ(actual.size(), std::size_t(e.size())) << what;
    for (qsizetype i = 0; i < e.size(); ++i) {
        EXPECT_TRUE(near(actual[std::size_t(i)].first, e[i].toArray()[0].toDouble())) << what << i;
        EXPECT_TRUE(near(actual[std::size_t(i)].second, e[i].toArray()[1].toDouble())) << what << i;
    }
}

} // namespace

TEST(HurstEstimate, MatchesTheReference) {
    std::vector<double> all;
    for (const QuorvaneBar& b : fixtureBars("one_symbol.csv").value("AAPL"))
        all.push_back(b.close);
    for (const QJsonValue& v : goldens().value("hurst").toArray()) {
        const QJsonObject g = v.toObject();
        const int n = g.value("bars").toInt();
        const hurst::Estimate e = hurst::estimate(hurst::logReturns(std::vector<double>(all.end() - n, all.end())));
        expectPoints(e.rs, g.value("rs"), "R/S");
        expectPoints(e.dfa, g.value("dfa"), "DFA");
        EXPECT_TRUE(near(e.hRs, g.value("hRs").toDouble()));
        EXPECT_TRUE(near(e.hDfa, g.value("hDfa").toDouble()));
        const QJsonArray lags = g.value("lags").toArray();
        EXPECT_EQ(e.minLag, lags.first().toInt());
        EXPECT_EQ(e.maxLag, lags.last().toInt());
        EXPECT_TRUE(e.valid);
    }
}

TEST(HurstEstimate, Edges) {
    const struct {
        int returns;
        int maxLag;
    } lagRows[] = {{59, 12}, {249, 48}, {383, 64}, {384, 96}};
    for (const auto& row : lagRows) {
        std::vector<double> r;
        for (int i = 0; i < row.returns; ++i)
            r.push_back(std::sin(i * 1.7) * 0.01);
        const hurst::Estimate e = hurst::estimate(r);
        EXPECT_EQ(e.minLag, 8) << row.returns;
        EXPECT_EQ(e.maxLag, row.maxLag) << row.returns;
    }
    const hurst::Estimate flat = hurst::estimate(std::vector<double>(249, 0.0));
    EXPECT_TRUE(flat.rs.empty() && flat.dfa.empty()) << "a constant price makes no point";
    EXPECT_FALSE(flat.valid);
    const std::vector<double> r = hurst::logReturns({10, 0, 10, 11});
    EXPECT_EQ(r, (std::vector<double>{0.0, 0.0, std::log(1.1)})) << "a bad close: 0 on both sides, still counted";
    QColor colour;
    EXPECT_EQ(HurstDfaWindow::verdict(0.45, &colour), QStringLiteral("RANDOM WALK"));
    EXPECT_EQ(HurstDfaWindow::verdict(0.55, &colour), QStringLiteral("RANDOM WALK"));
    EXPECT_EQ(HurstDfaWindow::verdict(0.4499, &colour), QStringLiteral("MEAN-REVERT"));
    EXPECT_EQ(colour, kLong);
    EXPECT_EQ(HurstDfaWindow::verdict(0.5501, &colour), QStringLiteral("TRENDING"));
    EXPECT_EQ(colour, kShort);
}

TEST(HurstDfaWindowTest, EstimatesTheEnginesBarsAndSaysWhyNot) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), fixtureBars("one_symbol.csv").value("AAPL"));
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("THIN")), dayBars(0, 59, [](int d) { return 10.0 + d; }));
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("FLAT")), dayBars(0, 120, [](int) { return 10.0; }));
    SymbolBus bus;
    HurstDfaWindow w(&engine, &bus);
    const QJsonObject g = goldens().value("hurst").toArray()[1].toObject();
    ASSERT_TRUE(w.estimate().valid);
    EXPECT_EQ(w.barCount(), 240);
    EXPECT_TRUE(near(w.estimate().hRs, g.value("hRs").toDouble()));
    const QList<dense::HeaderField> f = w.fields();
    ASSERT_EQ(f.size(), 4);
    EXPECT_EQ(f[1].value, QStringLiteral("TRENDING"));
    const QImage img = painted(w, "quant-hurst.png");
    EXPECT_GT(pixelsLike(img, QRect(QPoint(10, 170), QPoint(940, 610)), kChart4, kBgChart), 30) << "R/S points";
    EXPECT_GT(pixelsLike(img, QRect(QPoint(10, 170), QPoint(940, 610)), kChart5, kBgChart), 30) << "DFA points";

    bus.setSymbol(QStringLiteral("THIN"));
    EXPECT_FALSE(w.estimate().valid);
    EXPECT_EQ(w.emptyText(), QStringLiteral("THIN: not enough bars (got 59, need 60+)..."));
    EXPECT_TRUE(w.fields().isEmpty());
    w.symbolField()->setText(QStringLiteral("flat"));
    w.onParamsChanged();
    EXPECT_EQ(w.emptyText(), QStringLiteral("FLAT: too few lag windows..."));
    const QImage empty = painted(w, "quant-hurst-empty.png");
    EXPECT_EQ(pixelsLike(empty, QRect(QPoint(10, 170), QPoint(940, 610)), kChart4, kBg), 0);
    HurstDfaWindow none(nullptr, nullptr);
    EXPECT_EQ(none.emptyText(), QStringLiteral("No engine."));
    BarCache::instance().clearForTest();
}

// The header's age is read from the newest bar's time in ms, whichever unit the feed stamps
// its bars in: a day's bars stamped in seconds and the same bars in milliseconds end on the
// same instant.
TEST(HurstDfaWindowTest, TheNewestBarIsDatedInEitherUnit) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    const auto close = [](int d) { return 100.0 * std::exp(0.01 * std::sin(d * 0.9) + 0.002 * d); };
    // Two years of daily bars are more than the lookback of 250: the newest 250 days are read as
    // held, and the newest is today's. Thinned to 250, the newest bar merged three days and
    // carried the first one's time.
    const struct {
        const char* symbol;
        bool millis;
        int days;
    } feeds[] = {{"HSECS", false, 120}, {"HMILLIS", true, 120}, {"HYEARS", false, 550}};
    for (const auto& feed : feeds)
        engine.ingestBars(EngineHandle::seedForKey(QString::fromLatin1(feed.symbol)),
                          dayBars(0, feed.days, close, feed.millis));
    SymbolBus bus;
    HurstDfaWindow w(&engine, &bus);
    for (const auto& feed : feeds) {
        SCOPED_TRACE(feed.symbol);
        bus.setSymbol(QString::fromLatin1(feed.symbol));
        ASSERT_EQ(w.barCount(), std::min(feed.days, 250));
        EXPECT_EQ(w.newestBarMs(), (kDay0 + (feed.days - 1) * 86400LL) * 1000);
    }
    BarCache::instance().clearForTest();
}

// The log-log plot runs from y 171 (two banners and four rows under the 73-pixel top) to 22
// pixels above the bottom: it is drawn only at least 60 pixels high and 80 pixels wide, while the
// estimation rows and the footer stay.
TEST(HurstDfaWindowTest, APlotBelowItsMinimumSizeIsLeftOut) {
    EngineHandle engine;
    BarCache::instance().clearForTest();
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("AAPL")), fixtureBars("one_symbol.csv").value("AAPL"));
    HurstDfaWindow w(&engine, nullptr);
    ASSERT_TRUE(w.estimate().valid);
    const struct {
        int width, height;
        bool plot;
    } rows[] = {{960, 252, true}, {960, 251, false}, {80, 640, true}, {79, 640, false}};
    for (const auto& row : rows) {
        const QImage img = paintedAt(w, row.width, row.height);
        const QRect plot(QPoint(10, 171), QPoint(row.width - 11, row.height - 22));
        const int chart = pixelsLike(img, plot, kBgChart, kBg);
        const int points = pixelsLike(img, plot, kChart4, kBgChart) + pixelsLike(img, plot, kChart5, kBgChart);
        if (row.plot) {
            EXPECT_GT(chart, plot.width() * plot.height() / 2) << row.width << "x" << row.height;
            EXPECT_GT(points, 20) << row.width << "x" << row.height;
        } else {
            EXPECT_EQ(points, 0) << row.width << "x" << row.height;
            EXPECT_LT(chart, plot.width() * plot.height() / 10) << row.width << "x" << row.height;
        }
        // The rows' values and the footer's legend are there either way.
        EXPECT_GT(pixelsLike(img, QRect(QPoint(10, 88), QPoint(row.width - 11, 151)), kTextPrimary, kBg), 10)
            << row.width << "x" << row.height;
        EXPECT_GT(
            pixelsLike(img, QRect(QPoint(0, row.height - 20), QPoint(row.width - 1, row.height - 1)), kTextMuted, kBg),
            10)
            << row.width << "x" << row.height;
    }
    BarCache::instance().clearForTest();
}
