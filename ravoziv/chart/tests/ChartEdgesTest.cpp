// The chart at the edges a trader meets: a listing with a handful of bars, and prints that come
// in older than the bars already drawn. The real engine builds the bars from the service's answer.
#include "ChartStudyFixture.h"
#include "CanvasTexts.h"
#include "ChartFrameTexts.h"
#include "ChartTestBars.h"
#include "GlyphRuns.h"
#include "Sandbox.h"
#include "chart/ChartCanvasV3.h"
#include "chart/ChartFramePacing.h"
#include "chart/ChartGridLayer.h"
#include "chart/ChartLiveBar.h"
#include "chart/ChartNavigation.h"
#include "chart/ChartScene.h"
#include "chart/ChartSeries.h"
#include "chart/ChartStudies.h"
#include "chart/ChartTape.h"
#include "chart/ChartTheme.h"
#include "chart/ChartLayerList.h"
#include "chart/TradeMarkLayer.h"
#include "chart/PaperTradingLayer.h"
#include "chart/ChartEvents.h"
#include "chart/FilingEventsLayer.h"
#include "chart/ChartView.h"
#include "chart/menus/ChartContextMenu.h"
#include "ChartMenuAccess.h"
#include "ChartPixelKit.h"
#include "chart/ChartDrawingTools.h"
#include "data/SnapshotStore.h"
#include "data/TradeTick.h"
#include "engine_bridge/EngineHandle.h"
#include "quorvane_engine.h"
#include "render/canvas/SkTextBlob.h"
#include "render/canvas/skia_text.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

using namespace quorvane;
using namespace quorvane::charttest;

namespace {

constexpr int64_t kEdgeLastStartSec = studytest::kStudyLastStartSec;
using studytest::waitFor;

// The widest run of candle colour along any row of the plot: the widest candle body drawn.
int widestCandleRun(const QImage& img, const ChartView::Layout& lay, const ChartTheme& t) {
    const auto candle = [&](QRgb c) {
        c |= 0xFF000000u;
        return c == (t.up | 0xFF000000u) || c == (t.down | 0xFF000000u) || c == (t.upBorder | 0xFF000000u) ||
               c == (t.downBorder | 0xFF000000u);
    };
    int widest = 0;
    for (int y = int(lay.plotTop); y < int(lay.plotTop + lay.plotHeight); ++y) {
        int run = 0;
        for (int x = int(lay.plotLeft); x < int(lay.plotLeft + lay.plotWidth); ++x) {
            run = candle(img.pixel(x, y)) ? run + 1 : 0;
            widest = std::max(widest, run);
        }
    }
    return widest;
}

void edgeKey(ChartCanvasV3& c, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&c, &e);
}

void edgeMouse(ChartCanvasV3& c, QEvent::Type type, QPoint at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(type, QPointF(at), QPointF(c.mapToGlobal(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&c, &e);
}

// The frame once the range shown has settled.
QImage settledShot(ChartCanvasV3& c) {
    QImage shot;
    for (int i = 0; i < 400 && (i < 2 || c.framePacing().isRangeAnimating()); ++i)
        shot = c.scene().renderSceneToImage();
    return shot;
}

class ChartEdgesTest : public ::testing::Test {
protected:
    void SetUp() override { SnapshotStore::instance().clear(); }
    void TearDown() override { SnapshotStore::instance().clear(); }

    // A chart of the ES one-minute bars the service answered with, `n` of them ending at the
    // test's minute, at the size the tests of the chart open it.
    std::unique_ptr<ChartCanvasV3> chartOf(int n) {
        auto chart = std::make_unique<ChartCanvasV3>(&engine);
        chart->series().setNowForTest(kEdgeLastStartSec * 1000 + 30000);
        chart->resize(900, 520);
        chart->setTimeframe(QStringLiteral("1m"));
        EXPECT_TRUE(SnapshotStore::instance().ingestChartJson("ES", "1m", wavePayload(n, kEdgeLastStartSec)));
        EXPECT_TRUE(waitFor([&] { return chart->series().barCountForTest() == uint64_t(n); }));
        return chart;
    }

    testkit::Sandbox sandbox;
    EngineHandle engine;
};

} // namespace

// A new listing's first minutes: the fitted view drew its one bar as a block across the whole
// plot (a body 825 px wide at this size) and two bars as halves of it. A few bars stand at the
// widest slot a zoom reaches, and keep it when a key or a drag takes the view over, while the
// bars still to come get their slots to the right.
TEST_F(ChartEdgesTest, AFewBarsStandAtTheWidestSlotWhateverTakesTheViewOver) {
    struct Row {
        const char* how;
        std::function<void(ChartCanvasV3&)> takeOver;
    };
    const Row rows[] = {
        {"fitted", [](ChartCanvasV3&) {}},
        {"a key", [](ChartCanvasV3& c) { edgeKey(c, Qt::Key_Left); }},
        {"a drag",
         [](ChartCanvasV3& c) {
             edgeMouse(c, QEvent::MouseButtonPress, {300, 300});
             edgeMouse(c, QEvent::MouseMove, {340, 300});
             edgeMouse(c, QEvent::MouseButtonRelease, {340, 300});
         }},
    };
    for (const int n : {1, 3}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(n) + " bars, " + row.how);
            SnapshotStore::instance().clear();
            auto chart = chartOf(n);
            chart->scene().renderSceneToImage();
            row.takeOver(*chart);
            const QImage shot = chart->scene().renderSceneToImage();
            const ChartView::Layout& lay = chart->view().layout();
            EXPECT_EQ(lay.visibleCount, uint64_t(n)) << "every bar in view";
            EXPECT_LE(lay.slotWidth, Viewport::kMaxBarWidth);
            const int body = widestCandleRun(shot, lay, chart->chartTheme());
            EXPECT_GT(body, 40) << "a candle, not a hairline";
            EXPECT_LE(body, int(Viewport::kMaxBarWidth)) << "a candle, not a block across the plot";
            // The newest bar stands in the plot where the mapper puts it.
            const float x = chart->view().timeMapper().xForRow(double(n - 1));
            EXPECT_GT(x, lay.plotLeft);
            EXPECT_LT(x, lay.plotLeft + lay.plotWidth);

            // The next minute's bar comes with the next answer and is shown beside them.
            chart->series().setNowForTest((kEdgeLastStartSec + 60) * 1000 + 30000);
            ASSERT_TRUE(
                SnapshotStore::instance().ingestChartJson("ES", "1m", wavePayload(n + 1, kEdgeLastStartSec + 60)));
            ASSERT_TRUE(waitFor([&] { return chart->series().barCountForTest() == uint64_t(n + 1); }));
            chart->scene().renderSceneToImage();
            EXPECT_EQ(chart->view().layout().visibleCount, uint64_t(n + 1)) << "the new bar in view too";
            EXPECT_LE(chart->view().layout().slotWidth, Viewport::kMaxBarWidth);
        }
    }
    // A series that fills the plot keeps its fitted view as before: 50 bars in 50 slots.
    SnapshotStore::instance().clear();
    auto chart = chartOf(50);
    chart->scene().renderSceneToImage();
    EXPECT_EQ(chart->view().layout().viewport.visibleBars, 50u);
    EXPECT_FLOAT_EQ(chart->view().layout().slotWidth, 828.0f / 50);
}

// The measure over a new listing's few bars, the view still fitted: the bars stand a widest slot
// apart, but the count divided the span by the plot's width shared among them, and a measure
// from the first of three bars to the last read "0 bars".
TEST_F(ChartEdgesTest, AMeasureOverAFewFittedBarsCountsTheBarsItSpans) {
    struct Row {
        int n;
        const char* reads;
    };
    for (const auto& [n, reads] : {Row{2, "1 bar  1m"}, Row{3, "2 bars  2m"}}) {
        SCOPED_TRACE(std::to_string(n) + " bars");
        SnapshotStore::instance().clear();
        auto chart = chartOf(n);
        chart->scene().renderSceneToImage();
        ASSERT_EQ(chart->view().layout().viewport.barWidth, 0) << "the view is fitted";
        chart->setEditsLevels(true); // as the dock's chart does
        chart->drawings().setDrawTool(ChartDrawTool::Measure);
        const ChartView::Layout& lay = chart->view().layout();
        const int y = int(lay.plotTop + lay.plotHeight / 2);
        const auto xOf = [&](int row) { return int(std::lround(chart->view().timeMapper().xForRow(row))); };
        edgeMouse(*chart, QEvent::MouseButtonPress, {xOf(0), y});
        edgeMouse(*chart, QEvent::MouseMove, {xOf(n - 1), y - 40});
        ASSERT_TRUE(chart->drawings().isMeasuring());
        const QStringList texts = textsOfAFrame(chart->scene());
        const QString want = QString::fromLatin1(reads);
        EXPECT_TRUE(texts.contains(want)) << want.toStdString() << " in " << texts.join('|').toStdString();
        edgeMouse(*chart, QEvent::MouseButtonRelease, {xOf(n - 1), y - 40});
    }
}

// A print stamped before the newest bar (a late report, a reconnect's backlog) is history the bars
// already hold: it goes on the tape at its time, but the price line, the header and every overlay
// that follows the last price keep the market's price instead of jumping to a stale trade's.
TEST_F(ChartEdgesTest, APrintOlderThanTheNewestBarGoesOnTheTapeAndLeavesTheLastPrice) {
    auto chart = chartOf(40);
    const int64_t start = kEdgeLastStartSec * 1000;
    const double seedHigh = chart->series().liveBar().formingBar().realHigh;
    const double now = seedHigh + 1;
    chart->setLastTrades({TradeTick{"ES", now, 2, true, (start + 10000) * 1000}});
    ASSERT_DOUBLE_EQ(chart->series().lastTradePrice(), now);

    struct Row {
        const char* what;
        int64_t ageMs; // before the newest bar's start
    };
    for (const Row& row : {Row{"a second before the bar", 1000}, Row{"five minutes late", 300000}}) {
        SCOPED_TRACE(row.what);
        const size_t taped = chart->series().tape().tapePrints().size();
        const double low = chart->series().liveBar().formingBar().realLow;
        chart->setLastTrades({TradeTick{"ES", seedHigh - 40, 5, false, (start - row.ageMs) * 1000}});
        EXPECT_DOUBLE_EQ(chart->series().lastTradePrice(), now) << "the last price is the market's";
        EXPECT_DOUBLE_EQ(chart->series().liveBar().formingBar().realLow, low) << "the bar did not take it";
        ASSERT_EQ(chart->series().tape().tapePrints().size(), taped + 1) << "the tape holds it";
        EXPECT_EQ(chart->series().tape().tapePrints().back().time, start - row.ageMs);
    }
    // The next print of the bar trading now moves the price again.
    chart->setLastTrades({TradeTick{"ES", now + 0.25, 1, true, (start + 20000) * 1000}});
    EXPECT_DOUBLE_EQ(chart->series().lastTradePrice(), now + 0.25);
}

// The percent scale reads 0 at its base: the axis summed its step up from the lowest line, and
// the line through the base came out a hair below zero, labelled "-0.00%" on the default chart.
// The label there is "+0.00%": its sign has a stroke across, not a dash.
TEST_F(ChartEdgesTest, ThePercentScaleReadsPlusZeroAtItsBase) {
    auto chart = chartOf(200);
    chart->view().setPriceScaleMode(PriceScaleMode::Percent);
    chart->scene().renderSceneToImage();
    const QImage shot = chart->scene().renderSceneToImage();
    const ChartView::Layout& lay = chart->view().layout();
    ASSERT_GT(lay.percentBase, 0);
    const int y = int(std::lround(chart->view().priceMapper().priceToY(lay.percentBase)));
    const int W = shot.width();
    const QImage label = shot.copy(QRect(W - 62, y - 8, 60, 16));
    const std::vector<QRect> glyphs = testkit::glyphRuns(label, chart->chartTheme().bg);
    ASSERT_GE(glyphs.size(), 5u) << "a label at the base";
    const QRect sign = glyphs.front();
    EXPECT_GE(sign.height(), 4) << "a plus, not a minus: " << sign.height();

    // Every line the grid and the axis share is the step's multiple itself, zero as zero.
    struct Row {
        double lo, hi, step;
    };
    for (const Row& r : {Row{-0.97, 0.3, 0.1}, Row{-1.234, 0.3, 0.2}, Row{-0.57, 0.3, 0.05}, Row{-0.3, 0.3, 0.1}}) {
        int zeros = 0;
        ChartGridLayer::forEachStep(r.lo, r.hi, r.step, [&](double v) {
            EXPECT_DOUBLE_EQ(v, std::round(v / r.step) * r.step);
            if (std::abs(v) < r.step / 2) {
                ++zeros;
                EXPECT_FALSE(std::signbit(v)) << r.lo;
                EXPECT_EQ(v, 0.0) << r.lo;
            }
        });
        EXPECT_EQ(zeros, 1) << r.lo;
    }
}

// A coin's long climb, 200 to 100 000, on the logarithmic scale. Its linear headroom reached
// below zero, so the chart stayed linear: the first half of the history lay flat along the
// bottom. It is drawn logarithmic, the climb's middle price in the middle of its bars, and the
// axis labels its lower half too without crowding two labels into one at the top.
TEST_F(ChartEdgesTest, ALogScaleOverAWideRangeIsLogarithmicAndItsLabelsStandApart) {
    constexpr int n = 300;
    QJsonArray bars;
    for (int i = 0; i < n; ++i) {
        const double mid = 200 * std::pow(500.0, double(i) / (n - 1));
        bars.append(QJsonObject{{"time", qint64(kEdgeLastStartSec - int64_t(n - 1 - i) * 86400)},
                                {"open", mid * 0.99},
                                {"high", mid * 1.02},
                                {"low", mid * 0.98},
                                {"close", mid * 1.01},
                                {"volume", 1000.0}});
    }
    auto chart = std::make_unique<ChartCanvasV3>(&engine);
    chart->series().setNowForTest(kEdgeLastStartSec * 1000 + 30000);
    chart->framePacing().setPrepareStepForTest(1000.0 / 60);
    chart->resize(900, 520);
    chart->setSymbol(QStringLiteral("BTC-PERP"));
    chart->setTimeframe(QStringLiteral("1D"));
    ASSERT_TRUE(SnapshotStore::instance().ingestChartJson(
        "BTC-PERP", chart->timeframe(), QJsonDocument(QJsonObject{{"symbol", "BTC-PERP"}, {"ohlc", bars}}).toJson()));
    ASSERT_TRUE(waitFor([&] { return chart->series().barCountForTest() == uint64_t(n); }));
    for (int i = 0; i < 6; ++i)
        edgeKey(*chart, Qt::Key_PageDown); // every bar in view
    chart->view().setPriceScaleMode(PriceScaleMode::Logarithmic);
    const QImage shot = settledShot(*chart);
    ASSERT_FALSE(chart->framePacing().isRangeAnimating());
    const ChartView::Layout& lay = chart->view().layout();
    ASSERT_EQ(lay.visibleCount, uint64_t(n));
    const CoordinateMapper m = chart->view().priceMapper();
    ASSERT_TRUE(m.logScale) << "shown " << lay.shownPriceLo << " to " << lay.shownPriceHi;
    const float yLow = m.priceToY(200 * 0.98), yHigh = m.priceToY(100000 * 1.02);
    EXPECT_GT(yLow, lay.plotTop + lay.plotHeight * 0.8f) << "the first bar at the foot of the plot";
    EXPECT_LT(yHigh, lay.plotTop + lay.plotHeight * 0.2f) << "the last at its head";

    // The pixels: the middle bar's candle stands in the middle of the plot.
    const ChartTheme& t = chart->chartTheme();
    const int x = int(std::lround(chart->view().timeMapper().xForRow(n / 2)));
    int top = -1;
    for (int y = int(lay.plotTop); y < int(lay.plotTop + lay.plotHeight) && top < 0; ++y)
        for (int dx = -1; dx <= 1 && top < 0; ++dx) {
            const QRgb c = shot.pixel(x + dx, y) | 0xFF000000u;
            if (c == (t.up | 0xFF000000u) || c == (t.upBorder | 0xFF000000u))
                top = y;
        }
    const float middle = (yLow + yHigh) / 2;
    EXPECT_NEAR(top, middle, lay.plotHeight * 0.06f) << "the climb's middle in the middle";

    // The axis: label rows of ink in the gutter, each band one label high, some in the lower half.
    const QRgb bg = t.bg | 0xFF000000u;
    const int W = shot.width();
    std::vector<std::pair<int, int>> bands; // first and last row of each label
    for (int y = int(lay.plotTop); y < int(lay.plotTop + lay.plotHeight); ++y) {
        int ink = 0;
        for (int gx = W - 62; gx < W - 4; ++gx) {
            const QRgb p = shot.pixel(gx, y);
            ink += std::abs(qRed(p) - qRed(bg)) > 60 || std::abs(qGreen(p) - qGreen(bg)) > 60 ||
                   std::abs(qBlue(p) - qBlue(bg)) > 60;
        }
        // A pill fills the gutter; a label's glyphs leave most of it dark.
        if (ink == 0 || ink > 40) {
            continue;
        }
        if (!bands.empty() && bands.back().second == y - 1)
            bands.back().second = y;
        else
            bands.push_back({y, y});
    }
    ASSERT_GE(bands.size(), 5u);
    for (const auto& [first, last] : bands)
        EXPECT_LE(last - first + 1, 11) << "two labels run together at rows " << first << " to " << last;
    EXPECT_GT(bands.back().first, int(lay.plotTop + lay.plotHeight / 2)) << "labels down the lower half";

    // A day's range on the log scale keeps the lines of the linear one, even where the step sits
    // on a nice step's edge (a raw step of exactly 1 at 4990 and a little over it at 5010).
    struct Range {
        double lo, hi, tick;
        int lines;
    };
    for (const Range& g : {Range{4990, 5010, 0.25, 20}, Range{18000, 18100, 0.25, 20}, Range{70.1, 72.9, 0.01, 11}}) {
        std::vector<double> linear, log;
        ChartGridLayer::forEachStep(g.lo, g.hi, ChartGridLayer::priceStep(g.lo, g.hi, g.tick, g.lines),
                                    [&](double v) { linear.push_back(v); });
        ChartGridLayer::forEachLogStep(g.lo, g.hi, g.lines, g.tick, [&](double v) { log.push_back(v); });
        EXPECT_EQ(log, linear) << g.lo << " to " << g.hi;
    }
}

// What was pushed onto the chart for its symbol stayed when the chart moved on: a journal trip
// shown on the ES chart stood on the NQ chart, its fills far below NQ's prices pinned along the
// foot at their times with the trip's result, and a company's insider sales and buyback span
// marked the next symbol's bars. Each goes with the symbol: the NQ chart is the NQ chart that never
// showed it.
TEST_F(ChartEdgesTest, WhatWasShownForTheOldSymbolGoesWithIt) {
    struct Row {
        const char* what;
        std::function<void(ChartCanvasV3&)> show;
        std::function<bool(ChartCanvasV3&)> held;
    };
    const Row rows[] = {
        {"a journal trip",
         [](ChartCanvasV3& c) {
             const auto* r = c.series().rows();
             ChartTradeMark mark;
             mark.tradeId = 7;
             mark.openMs = ChartSeries::rowTimeMs(r[150].time);
             mark.closeMs = ChartSeries::rowTimeMs(r[180].time);
             mark.favourablePrice = r[165].high;
             mark.adversePrice = r[150].low;
             mark.netPnl = 250;
             mark.active = true;
             mark.fills.append({mark.openMs, r[150].close, 1, true, true});
             mark.fills.append({mark.closeMs, r[180].close, 1, false, false});
             c.layers().get<TradeMarkLayer>().setMark(mark);
         },
         [](ChartCanvasV3& c) { return c.layers().get<TradeMarkLayer>().mark().active; }},
        {"a company's filings",
         [](ChartCanvasV3& c) {
             const auto* r = c.series().rows();
             const int64_t t = ChartSeries::rowTimeMs(r[170].time);
             c.layers().get<FilingEventsLayer>().setSource("insider", {ChartFilingEvent{t, 0, 1}});
             c.layers().get<FilingEventsLayer>().setSource("buyback", {ChartFilingEvent{t - 1800000, t, 2}});
         },
         [](ChartCanvasV3& c) { return !c.layers().get<FilingEventsLayer>().events().isEmpty(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SnapshotStore::instance().clear();
        auto chart = chartOf(200);
        auto twin = chartOf(200);
        row.show(*chart);
        ASSERT_TRUE(row.held(*chart));
        for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
            c->framePacing().setPrepareStepForTest(1000.0 / 60);
            c->setSymbol(QStringLiteral("NQ"));
        }
        ASSERT_TRUE(
            SnapshotStore::instance().ingestChartJson("NQ", "1m", wavePayload(200, kEdgeLastStartSec, 60, 18000.0)));
        const auto showsNasdaq = [](ChartCanvasV3& c) {
            return c.series().barCountForTest() == 200 && c.series().rows()[199].close > 10000;
        };
        ASSERT_TRUE(waitFor([&] { return showsNasdaq(*chart) && showsNasdaq(*twin); }));
        EXPECT_FALSE(row.held(*chart));
        const QImage shown = settledShot(*chart), plain = settledShot(*twin);
        const ChartView::Layout& lay = chart->view().layout();
        const QRect plot(int(lay.plotLeft), int(lay.plotTop), int(lay.plotWidth), int(lay.plotHeight));
        int differing = 0;
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            for (int x = plot.left(); x <= plot.right(); ++x)
                differing += shown.pixel(x, y) != plain.pixel(x, y);
        EXPECT_EQ(differing, 0) << "nothing of the ES chart's on the NQ chart";
    }
}

namespace {

// Crude's front month as in April 2020: `n` one-minute bars falling from 18 through zero to
// -35, in cents.
QByteArray crudeThroughZeroPayload(int n, int64_t lastStartSec) {
    QJsonArray bars;
    for (int i = 0; i < n; ++i) {
        const int64_t t = lastStartSec - int64_t(n - 1 - i) * 60;
        const double mid = 18.0 - 53.0 * std::sin(double(i) / (n - 1) * 1.5707963);
        const double open = std::round((mid - 0.8 * std::cos(i * 0.9)) * 100) / 100;
        const double close = std::round((mid + 0.8 * std::cos(i * 0.9)) * 100) / 100;
        bars.append(QJsonObject{{"time", qint64(t)},
                                {"open", open},
                                {"high", std::max(open, close) + 0.5},
                                {"low", std::min(open, close) - 0.5},
                                {"close", close},
                                {"volume", 100.0 + i},
                                {"buy_volume", 50.0},
                                {"sell_volume", 50.0}});
    }
    return QJsonDocument(QJsonObject{{"symbol", "CL"}, {"ohlc", bars}}).toJson(QJsonDocument::Compact);
}

// A crude chart of those 120 minutes, at the size the tests of the chart open it.
std::unique_ptr<ChartCanvasV3> crudeChart(EngineHandle& engine) {
    auto chart = std::make_unique<ChartCanvasV3>(&engine);
    chart->series().setNowForTest(kEdgeLastStartSec * 1000 + 30000);
    chart->resize(900, 520);
    chart->setSymbol(QStringLiteral("CL"));
    chart->setTimeframe(QStringLiteral("1m"));
    EXPECT_TRUE(SnapshotStore::instance().ingestChartJson("CL", "1m", crudeThroughZeroPayload(120, kEdgeLastStartSec)));
    EXPECT_TRUE(waitFor([&] { return chart->series().barCountForTest() == 120u; }));
    return chart;
}

} // namespace

// Crude under zero: the chart read every real price at or below zero as "none", so the bars
// below zero fed the studies and the fitted range their Heikin-Ashi values, the newest bar was
// seeded from them, and the live prints at -37.63 were dropped: the price line, the pill and the
// header stayed on the last print above zero. A share's print below zero is still a bad print.
TEST_F(ChartEdgesTest, ACrudeFutureTradingBelowZeroIsDrawnAndFollowed) {
    auto chart = crudeChart(engine);
    ASSERT_EQ(chart->series().barCountForTest(), 120u);
    settledShot(*chart);
    const QuorvaneChartV2HaBar* r = chart->series().rows();
    const QuorvaneChartV2HaBar& newest = r[119];
    ASSERT_LT(newest.close, 0);
    ASSERT_NE(newest.close, newest.ha_close) << "the fixture tells the two families apart";

    // The bars below zero are read at their real prices.
    const ChartLiveBar::FormingBar& f = chart->series().liveBar().formingBar();
    EXPECT_DOUBLE_EQ(f.realClose, newest.close) << "seeded from the real close";
    EXPECT_DOUBLE_EQ(f.realLow, newest.low);
    std::vector<studies::Bar> bars;
    chart->studies().fillStudyBars(bars);
    ASSERT_EQ(bars.size(), 120u);
    EXPECT_DOUBLE_EQ(bars[100].close, r[100].close) << "a study reads the real close";
    EXPECT_DOUBLE_EQ(bars[100].low, r[100].low);
    double lowest = 0;
    for (int i = 0; i < 120; ++i)
        lowest = std::min(lowest, r[i].low);
    EXPECT_LT(chart->view().layout().shownPriceLo, lowest) << "the range holds the lowest real low";

    // A print below the bar's low is the last price and grows the bar; the frame writes it.
    const int64_t start = kEdgeLastStartSec * 1000;
    const double print = -37.63;
    ASSERT_LT(print, f.realLow) << "a new low";
    chart->setLastTrades({TradeTick{"CL", print, 2, false, (start + 10000) * 1000}});
    EXPECT_DOUBLE_EQ(chart->series().lastTradePrice(), print);
    EXPECT_DOUBLE_EQ(f.realClose, print);
    EXPECT_DOUBLE_EQ(f.realLow, print);
    const QStringList texts = textsOfAFrame(chart->scene());
    EXPECT_TRUE(texts.contains(QStringLiteral("-37.63"))) << texts.join("|").toStdString();

    // The logarithmic scale has no place for them: its entry says so and is not offered, where a
    // chart above zero offers it as ever.
    const auto logEntry = [](ChartCanvasV3& c, const QString& text) {
        const QPoint at(int(c.view().layout().plotLeft + 100), int(c.view().layout().plotTop + 100));
        const auto menu = ChartContextMenu::build(c, ChartContextMenu::measure(c, at, c.mapToGlobal(at)));
        const QAction* entry = charttest::menuEntry(*menu, QStringLiteral("Price Scale/") + text);
        return entry ? (entry->isEnabled() ? "offered" : "not offered") : "absent";
    };
    EXPECT_STREQ(logEntry(*chart, QStringLiteral("Logarithmic (linear while prices at or below zero are in view)")),
                 "not offered");
    auto above = chartOf(50);
    settledShot(*above);
    EXPECT_STREQ(logEntry(*above, QStringLiteral("Logarithmic")), "offered");

    // A fall from a base below zero reads as a fall: the header's percent is taken against the
    // size of the base, where dividing by it read a fall from -10 to -30 as "+200%".
    auto under = std::make_unique<ChartCanvasV3>(&engine);
    under->series().setNowForTest(kEdgeLastStartSec * 1000 + 30000);
    under->resize(900, 520);
    under->setSymbol(QStringLiteral("NG"));
    under->setTimeframe(QStringLiteral("1m"));
    ASSERT_TRUE(SnapshotStore::instance().ingestChartJson("NG", "1m", wavePayload(60, kEdgeLastStartSec, 60, -10.0)));
    ASSERT_TRUE(waitFor([&] { return under->series().barCountForTest() == 60u; }));
    settledShot(*under);
    ASSERT_LT(under->series().rows()[under->view().layout().visibleFirst].close, 0) << "the base is below zero";
    under->setLastTrades({TradeTick{"NG", -30, 1, false, (start + 10000) * 1000}});
    const QStringList header = textsOfAFrame(under->scene()).filter(QRegularExpression(QStringLiteral("^[-+][0-9.]+ \\(")));
    ASSERT_EQ(header.size(), 1) << textsOfAFrame(under->scene()).join("|").toStdString();
    EXPECT_TRUE(header.front().startsWith(QLatin1Char('-')) && header.front().contains(QLatin1String("(-")))
        << header.front().toStdString();

    // A share does not trade below zero: such a print is the feed's fault and is dropped.
    auto share = std::make_unique<ChartCanvasV3>(&engine);
    share->setSymbol(QStringLiteral("AAPL"));
    share->setLastTrades({TradeTick{"AAPL", 187.5, 1, true, 0}});
    share->setLastTrades({TradeTick{"AAPL", -5, 1, true, 0}});
    EXPECT_DOUBLE_EQ(share->series().lastTradePrice(), 187.5);
}

// A journal trip in crude under zero: its entry at -5.00 was taken for "no price", and a best or
// worst price below zero for "not known", so the trip showed its fills without the band of its
// excursions. The band lies between its best and worst prices as on any other chart.
// A paper limit on crude dragged further below zero on the chart: the row follows the pointer and
// the release asks the book to move it there. The price below zero read as "no price", so the
// row stayed where it was and the order never moved.
TEST_F(ChartEdgesTest, ACrudePaperOrderDraggedBelowZeroFollowsThePointerAndMoves) {
    auto chart = crudeChart(engine);
    ASSERT_EQ(chart->series().barCountForTest(), 120u);
    settledShot(*chart);
    const ChartView::Layout& lay = chart->view().layout();
    ASSERT_LT(lay.shownPriceHi - lay.shownPriceLo, 200.0);
    const double at = std::round((lay.shownPriceLo * 0.4 + lay.shownPriceHi * 0.6) * 100) / 100;
    ASSERT_LT(at, -1.0) << "the order rests below zero";
    PaperOrder order;
    order.id = 11;
    order.buy = true;
    order.quantity = 1;
    order.price = at;
    order.kind = QStringLiteral("LMT");
    PaperTradingLayer& paper = chart->layers().get<PaperTradingLayer>();
    paper.setOrders({order});
    settledShot(*chart);
    ASSERT_EQ(paper.orderRowHits().size(), 1);
    const QPoint row = paper.orderRowHits()[0].first.center().toPoint();
    QSignalSpy moves(&chart->events(), &ChartEvents::modifyOrderRequested);
    const auto mouse = [&](QEvent::Type type, QPoint p) {
        QMouseEvent e(type, QPointF(p), QPointF(chart->mapToGlobal(p)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart.get(), &e);
    };
    mouse(QEvent::MouseButtonPress, row);
    mouse(QEvent::MouseMove, row + QPoint(0, 40));
    ASSERT_TRUE(paper.dragActive());
    const double dragged = paper.dragPrice();
    EXPECT_LT(dragged, at);
    settledShot(*chart);
    ASSERT_EQ(paper.orderRowHits().size(), 1);
    EXPECT_NEAR(paper.orderRowHits()[0].first.center().y(), row.y() + 40, 6) << "the row follows the pointer";
    mouse(QEvent::MouseButtonRelease, row + QPoint(0, 40));
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0][0].toULongLong(), 11u);
    EXPECT_DOUBLE_EQ(moves[0][1].toDouble(), dragged);
    EXPECT_LT(moves[0][1].toDouble(), 0.0);
}

TEST_F(ChartEdgesTest, ACrudeTripUnderZeroShowsItsExcursionBand) {
    // Long one contract of 1,000 barrels at -5.00: 3,000 ahead at best, 10,000 behind at worst.
    double best = 0, worst = 0;
    ASSERT_TRUE(TradeMarkLayer::excursionToPrices(-5.0, 3000, -10000, 1, 1000, 1, &best, &worst));
    EXPECT_DOUBLE_EQ(best, -2.0);
    EXPECT_DOUBLE_EQ(worst, -15.0);
    // Short at 0.50: 3,000 ahead when the price fell to -2.50, 6,000 behind when it rose to 6.50.
    ASSERT_TRUE(TradeMarkLayer::excursionToPrices(0.5, 3000, -6000, 1, 1000, -1, &best, &worst));
    EXPECT_DOUBLE_EQ(best, -2.5);
    EXPECT_DOUBLE_EQ(worst, 6.5);

    auto chart = crudeChart(engine);
    ASSERT_EQ(chart->series().barCountForTest(), 120u);
    chart->view().setPointerForTest(-1, -1);
    const QImage plain = settledShot(*chart);
    const ChartView::Layout& lay = chart->view().layout();
    ASSERT_LT(lay.shownPriceLo, -15.0);
    ASSERT_GT(lay.shownPriceHi, -2.0);
    const auto barMs = [](int i) { return (kEdgeLastStartSec - int64_t(119 - i) * 60) * 1000 + 30000; };
    ChartTradeMark mark;
    mark.active = true;
    mark.openMs = barMs(80);
    mark.closeMs = barMs(100);
    ASSERT_TRUE(
        TradeMarkLayer::excursionToPrices(-5.0, 3000, -10000, 1, 1000, 1, &mark.favourablePrice, &mark.adversePrice));
    mark.netPnl = 1500;
    mark.fills = {ChartTradeMarkFill{mark.openMs, -5.0, 1, true, true},
                  ChartTradeMarkFill{mark.closeMs, -3.5, 1, false, false}};
    chart->layers().get<TradeMarkLayer>().setMark(mark);
    const QImage shot = settledShot(*chart);
    const CoordinateMapper m = chart->view().priceMapper();
    const int bx = int((m.xForRow(80) + m.xForRow(100)) / 2);
    const int by = int((m.priceToY(mark.favourablePrice) + m.priceToY(mark.adversePrice)) / 2);
    const ChartTheme& t = chart->chartTheme();
    EXPECT_TRUE(studytest::nearColour(shot.pixel(bx, by), studytest::inkOver(t.accent, 0x1e, plain.pixel(bx, by))))
        << "the band between -2.00 and -15.00";
    // An excursion that is no number has no band, as one not known: neither the shade nor the
    // worst price's line.
    mark.favourablePrice = std::numeric_limits<double>::quiet_NaN();
    chart->layers().get<TradeMarkLayer>().setMark(mark);
    const QImage unknown = settledShot(*chart);
    EXPECT_EQ(unknown.pixel(bx, by), plain.pixel(bx, by)) << "no band without a best price";
    const int ya = int(std::floor(m.priceToY(mark.adversePrice)));
    for (int y = ya - 1; y <= ya + 1; ++y)
        EXPECT_EQ(unknown.pixel(bx, y), plain.pixel(bx, y)) << "no worst line at y " << y;
}

namespace {

// `n` minutes of `symbol` whose opens, highs, lows and closes are all `price`: a new listing's
// first minute, a quiet share's stretch without a change.
QByteArray flatBarsPayload(const char* symbol, double price, int n) {
    QJsonArray bars;
    for (int i = 0; i < n; ++i)
        bars.append(QJsonObject{{"time", qint64(kEdgeLastStartSec - int64_t(n - 1 - i) * 60)},
                                {"open", price},
                                {"high", price},
                                {"low", price},
                                {"close", price},
                                {"volume", 3.0},
                                {"buy_volume", 2.0},
                                {"sell_volume", 1.0}});
    return QJsonDocument(QJsonObject{{"symbol", symbol}, {"ohlc", bars}}).toJson(QJsonDocument::Compact);
}

} // namespace

// A flat bar is drawn as a line across the middle of the plot at every price. The price mapping
// was kept in single precision: near 712,345 (a class A share) its step is 0.0625 and near 98,765
// (a coin) 0.0078, while the range fitted to a flat bar spans a fraction of a cent, so the span
// came out 0: the candle stood on the plot's top edge, the volume profile's one row filled the
// plot's right quarter from top to bottom, and a study over a flat stretch ran along the top
// edge. A level put at the pointer on such a share landed a cent off the price under it.
TEST_F(ChartEdgesTest, AFlatBarLiesAcrossTheMiddleAtEveryPrice) {
    const auto flatChart = [&](const char* symbol, double price, int n) {
        auto chart = std::make_unique<ChartCanvasV3>(&engine);
        chart->series().setNowForTest(kEdgeLastStartSec * 1000 + 30000);
        chart->resize(900, 520);
        chart->setSymbol(QString::fromLatin1(symbol));
        chart->setTimeframe(QStringLiteral("1m"));
        EXPECT_TRUE(SnapshotStore::instance().ingestChartJson(symbol, "1m", flatBarsPayload(symbol, price, n)));
        EXPECT_TRUE(waitFor([&] { return chart->series().barCountForTest() == uint64_t(n); }));
        return chart;
    };
    struct Case {
        const char* symbol;
        double price;
    };
    const Case cases[] = {{"ES", 5000.25}, {"BTCUSD", 98765.43}, {"BRK.A", 712345.5}, {"SHIB", 0.00001234}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.symbol);
        auto chart = flatChart(k.symbol, k.price, 1);
        const QImage img = settledShot(*chart);
        const ChartView::Layout& lay = chart->view().layout();
        const ChartTheme& t = chart->chartTheme();
        const QRgb background = t.bg | 0xFF000000u;
        const auto candle = [&](QRgb c) {
            c |= 0xFF000000u;
            return c == (t.up | 0xFF000000u) || c == (t.upBorder | 0xFF000000u) || c == (t.down | 0xFF000000u) ||
                   c == (t.downBorder | 0xFF000000u);
        };
        int candleTop = img.height(), candleBottom = -1;
        long inked = 0, plot = 0;
        for (int y = int(lay.plotTop) + 1; y < int(lay.plotTop + lay.plotHeight) - 1; ++y)
            for (int x = int(lay.plotLeft); x < int(lay.plotLeft + lay.plotWidth); ++x) {
                const QRgb c = img.pixel(x, y);
                ++plot;
                inked += (c | 0xFF000000u) != background;
                // The bar's own slot: a coin's wide price pill reaches into the plot beside it.
                if (x < lay.plotLeft + lay.slotWidth && candle(c))
                    candleTop = std::min(candleTop, y), candleBottom = std::max(candleBottom, y);
            }
        const float middle = lay.plotTop + lay.plotHeight / 2;
        EXPECT_GE(candleBottom, 0) << "the candle is drawn inside the plot";
        EXPECT_LE(candleBottom - candleTop, 3) << "a line, not a block";
        EXPECT_NEAR(candleTop, middle, 30);
        EXPECT_LT(inked, plot / 20) << "the plot stays dark around the line";
    }

    // A study over a flat stretch of the share lies on its bars.
    auto plain = flatChart("BRK.A", 712345.5, 60);
    auto withStudy = flatChart("BRK.A", 712345.5, 60);
    withStudy->studies().addStudy("ema");
    ASSERT_TRUE(studytest::poolSettled(*plain));
    ASSERT_TRUE(studytest::poolSettled(*withStudy));
    const QImage before = settledShot(*plain), after = settledShot(*withStudy);
    const ChartView::Layout& lay = withStudy->view().layout();
    int studyTop = after.height(), studyBottom = -1;
    for (int y = int(lay.plotTop); y < int(lay.plotTop + lay.plotHeight); ++y)
        // Clear of the legend rows at the plot's top left.
        for (int x = int(lay.plotLeft + 0.35f * lay.plotWidth); x < int(lay.plotLeft + 0.6f * lay.plotWidth); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                studyTop = std::min(studyTop, y), studyBottom = std::max(studyBottom, y);
    ASSERT_GE(studyBottom, 0) << "the study is drawn";
    EXPECT_NEAR(studyTop, lay.plotTop + lay.plotHeight / 2, 30);
    EXPECT_LE(studyBottom - studyTop, 6);

    // A level put at the pointer on the share takes the price under it.
    SnapshotStore::instance().clear(); // the flat minutes go: the waves take their times
    auto chart = std::make_unique<ChartCanvasV3>(&engine);
    chart->series().setNowForTest(kEdgeLastStartSec * 1000 + 30000);
    chart->resize(900, 520);
    chart->setSymbol(QStringLiteral("BRK.A"));
    chart->setTimeframe(QStringLiteral("1m"));
    ASSERT_TRUE(SnapshotStore::instance().ingestChartJson("BRK.A", "1m",
                                                          wavePayload(60, kEdgeLastStartSec, 60, 712345.0)));
    ASSERT_TRUE(waitFor([&] { return chart->series().barCountForTest() == 60u; }));
    settledShot(*chart);
    const CoordinateMapper m = chart->view().priceMapper();
    for (const double price : {712340.01, 712345.37, 712351.99}) {
        const float y = m.priceToY(price);
        ASSERT_GT(y, chart->view().layout().plotTop);
        EXPECT_NEAR(chart->drawings().levelPriceAtY(y), price, 0.005) << price;
    }
}

// A coin trades on the Sundays New York changes its clock, and its day bars run midnight to
// midnight in UTC. The day bar's length was read on New York's clock: 23 hours in spring, so in
// the last hour before midnight the forming bar took no prints and the candle froze while the
// price pill moved on; 25 hours in autumn, so the next day's first hour of prints stretched the
// day before. A coin's day is 24 hours, and a future's day bar still follows New York's clock.
TEST_F(ChartEdgesTest, ACoinsDayBarFormsToMidnightOnTheDaysNewYorkChangesItsClock) {
    // Sunday 2025-03-09 and Sunday 2025-11-02 at 00:00 UTC, the days New York springs forward
    // and falls back.
    constexpr int64_t kSpringSundaySec = 1741478400, kAutumnSundaySec = 1762041600;
    struct Case {
        const char* symbol;
        int64_t dayStartSec;   // the newest day bar's start; a bar a day up to it
        int64_t afterStartSec; // the print's time after it
        bool folds;            // whether it forms the day bar
    };
    const Case cases[] = {{"BTCUSD", kSpringSundaySec, 23 * 3600 + 30 * 60, true},
                          {"BTCUSD", kSpringSundaySec, 24 * 3600 + 5 * 60, false},
                          {"BTCUSD", kAutumnSundaySec, 24 * 3600 + 30 * 60, false},
                          {"ES", kSpringSundaySec, 22 * 3600 + 30 * 60, true},
                          {"ES", kSpringSundaySec, 23 * 3600 + 30 * 60, false},
                          {"ES", kAutumnSundaySec, 24 * 3600 + 30 * 60, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.symbol) + " " + std::to_string(k.dayStartSec) + " +" +
                     std::to_string(k.afterStartSec));
        SnapshotStore::instance().clear();
        auto chart = std::make_unique<ChartCanvasV3>(&engine);
        const int64_t nowMs = (k.dayStartSec + k.afterStartSec) * 1000;
        chart->series().setNowForTest(nowMs);
        chart->resize(900, 520);
        chart->setSymbol(QString::fromLatin1(k.symbol));
        chart->setTimeframe(QStringLiteral("1D"));
        ASSERT_TRUE(SnapshotStore::instance().ingestChartJson(k.symbol, "1D",
                                                              wavePayload(30, k.dayStartSec, 86400, 80000.0)));
        ASSERT_TRUE(waitFor([&] { return chart->series().barCountForTest() == 30u; }));
        settledShot(*chart);
        const double print = chart->series().rows()[29].high + 40;
        chart->setLastTrades({TradeTick{QString::fromLatin1(k.symbol), print, 1, true, nowMs * 1000}});
        EXPECT_DOUBLE_EQ(chart->series().lastTradePrice(), print);
        EXPECT_EQ(chart->series().liveBar().formingBar().realHigh == print, k.folds);
    }
}

// A chart opened on a quiet market, before its first print: the header read the newest bar's
// close, 5006.00, while the price line and its pill stood at 5005.50, the bar's Heikin-Ashi
// close, a price no one traded, halfway up the last candle. The pill and its colour follow the
// prices the candles show: the real close for real candles, the smoothed one for Heikin-Ashi.
TEST_F(ChartEdgesTest, BeforeTheFirstPrintThePricePillShowsTheCloseTheCandleShows) {
    struct Case {
        ChartCandleStyle style;
        bool real;
    };
    for (const Case k : {Case{ChartCandleStyle::Candles, true}, Case{ChartCandleStyle::HeikinAshi, false},
                         Case{ChartCandleStyle::CandlesHaColor, true}}) {
        SCOPED_TRACE(int(k.style));
        SnapshotStore::instance().clear();
        const testkit::CanvasTexts texts;
        auto chart = chartOf(300);
        chart->series().setCandleStyle(k.style);
        ASSERT_EQ(chart->series().lastTradePrice(), 0.0);
        const auto& last = chart->series().rows()[299];
        const auto& before = chart->series().rows()[298];
        ASSERT_GE(std::abs(last.close - last.ha_close), 0.5); // the two closes are apart
        const double shown = k.real ? last.close : last.ha_close;
        const QImage shot = settledShot(*chart);
        // The header always reads the traded close; over real candles nothing writes the other.
        const QStringList heard = texts.heard();
        EXPECT_TRUE(heard.contains(QString::number(shown, 'f', 2))) << heard.join(" | ").toStdString();
        if (k.real) {
            EXPECT_FALSE(heard.contains(QString::number(last.ha_close, 'f', 2))) << heard.join(" | ").toStdString();
        }

        // The pill stands at that price, in the colour of its move from the bar before.
        const ChartTheme& t = chart->chartTheme();
        const int W = chart->width();
        const CoordinateMapper m = chart->view().priceMapper();
        const bool up = shown >= (k.real ? before.close : before.ha_close);
        const QRgb pill = (up ? t.up : t.down) | 0xFF000000u;
        int top = -1, bottom = -1;
        for (int y = int(chart->view().layout().plotTop); y < int(m.priceToY(chart->view().layout().shownPriceLo)); ++y)
            if ((shot.pixel(W - 60, y) | 0xFF000000u) == pill) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        ASSERT_GE(top, 0);
        EXPECT_NEAR((top + bottom) / 2.0, m.priceToY(shown), 2.0);
    }
}
