// The chart canvas with the real engine and the real build pool: the history pipeline, live
// prints, the timeframe rules, the layer caches and what ends up in the pixels.
#include "chart/ChartFramePacing.h"
#include "chart/ChartTextPieces.h"
#include "chart/CompareLayer.h"
#include "chart/DepthHeatLayer.h"
#include "data/DepthBook.h"
#include "chart/EconFlagsLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartFrameCaches.h"
#include "ChartTestBars.h"
#include "LocaleScope.h"
#include "Sandbox.h"
#include "ChartCanvasV3TestAccess.h"
#include "chart/ChartCanvasV3.h"
#include "chart/ChartView.h"
#include "chart/ChartScene.h"
#include "chart/ChartSeries.h"
#include "chart/ChartGexData.h"
#include "chart/ChartGridLayer.h"
#include "chart/GammaLadderLayer.h"
#include "chart/GexLevelsLayer.h"
#include "chart/ChartNavigation.h"
#include "chart/ChartStudies.h"
#include "chart/ChartDrawingTools.h"
#include "chart/ChartTheme.h"
#include "chart/ChartTrendPanel.h"
#include "chart/VolumeProfileLayer.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/SnapshotStore.h"
#include "chart/LiveReadoutLayer.h"
#include "chart/ChartLiveBar.h"
#include "chart/ChartPictureLayer.h"
#include "chart/SessionStatsLayer.h"
#include "chart/StudyLegendLayer.h"
#include "chart/TrendTableLayer.h"
#include "engine_bridge/EngineHandle.h"
#include "render/GexEdgeMarker.h"
#include "render/canvas/SparseImage.h"
#include "render/PerfOverlay.h"
#include "render/canvas/KeptDashRow.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPicture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QThread>
#include <QThreadPool>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace quorvane;
using namespace quorvane::charttest;
using quorvane::testkit::Sandbox;

namespace {

// A Wednesday, 2025-06-11 14:00 UTC (10:00 in New York): a regular-session minute.
constexpr int64_t kLastStartSec = 1749650400;
constexpr int64_t kNowMs = kLastStartSec * 1000 + 30000;

bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThreadPool::globalInstance()->waitForDone(5);
    }
    return done();
}

uint32_t px(const QImage& img, int x, int y) { return img.pixel(x, y); }

int countColor(const QImage& img, QRect area, uint32_t argb) {
    int n = 0;
    area = area.intersected(img.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += (img.pixel(x, y) | 0xFF000000u) == (argb | 0xFF000000u);
    return n;
}

// Topmost row in a column band holding a candle colour, or -1.
int topCandleRow(const QImage& img, int x0, int x1, const ChartTheme& t) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = std::max(0, x0); x <= std::min(img.width() - 1, x1); ++x) {
            const uint32_t c = img.pixel(x, y) | 0xFF000000u;
            if (c == (t.up | 0xFF000000u) || c == (t.down | 0xFF000000u) || c == (t.upBorder | 0xFF000000u) ||
                c == (t.downBorder | 0xFF000000u))
                return y;
        }
    return -1;
}

int differingPixels(const QImage& a, const QImage& b, QRect area) {
    int n = 0;
    area = area.intersected(a.rect()).intersected(b.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Pixels whose colour differs by more than a few levels in a channel.
int visiblyDifferingPixels(const QImage& a, const QImage& b, QRect area, int levels = 12) {
    int n = 0;
    area = area.intersected(a.rect()).intersected(b.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::abs(qRed(p) - qRed(q)) > levels || std::abs(qGreen(p) - qGreen(q)) > levels ||
                 std::abs(qBlue(p) - qBlue(q)) > levels;
        }
    return n;
}

class ChartCanvasV3Test : public ::testing::Test {
protected:
    // Each test starts from the text pieces a fresh chart has, none: the pieces earlier tests
    // left would fill the cache to its bound and have it dropped in the middle of a test that
    // counts the texts laid from them.
    void SetUp() override {
        SnapshotStore::instance().clear();
        dropChartTextPieces();
    }
    void TearDown() override { SnapshotStore::instance().clear(); }

    // The window shows the frame the chart composed, and that frame is its twin drawn whole with
    // the twin's trend table drawn from nothing kept and its chrome drawn either from its image or
    // straight (the glyphs' edges come out a level apart between the two).
    static void expectTheFrameIsTheTwinDrawnWhole(ChartCanvasV3& chart, ChartCanvasV3& twin, const QImage& shown) {
        EXPECT_EQ(differingPixels(shown, chart.surface().pixels().convertToFormat(QImage::Format_RGB32), shown.rect()),
                  0)
            << "the window shows the frame composed";
        twin.layers().get<TrendTableLayer>().dropCache();
        twin.frameCaches().dropChromeImage();
        const QImage straight = twin.scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
        const QImage fromImage = twin.scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
        const int apart =
            std::min(differingPixels(shown, straight, shown.rect()), differingPixels(shown, fromImage, shown.rect()));
        EXPECT_EQ(apart, 0) << "the frame is the chart drawn whole";
    }

    // Adds the Trend Architect study to a chart and shows it until the study's table is drawn.
    static bool showsTrendTable(ChartCanvasV3* c) {
        c->studies().addStudy(QStringLiteral("trendarchitect"));
        c->show();
        return waitUntil([&] { return c->windowHandle() && c->windowHandle()->isExposed(); }) && waitUntil([&] {
                   c->repaint();
                   return !c->studies().trendPanelRect().isEmpty();
               });
    }

    // A chart shown in its window and its twin, drawn off screen, set to ease by the same step a
    // frame so that both show the same ranges, the pointer away; true once the window is exposed
    // and both have settled (and, when `table` is set, the chart's trend table is laid out).
    static bool settleEasingTwins(ChartCanvasV3& chart, ChartCanvasV3& twin, bool trendStudy, bool table) {
        for (ChartCanvasV3* c : {&chart, &twin}) {
            c->framePacing().setPrepareStepForTest(1000.0 / 60);
            c->view().setPointerForTest(-1, -1);
            if (trendStudy)
                c->studies().addStudy(QStringLiteral("trendarchitect"));
        }
        chart.show();
        if (!waitUntil([&] { return chart.windowHandle() && chart.windowHandle()->isExposed(); }))
            return false;
        for (ChartCanvasV3* c : {&chart, &twin})
            if (!waitUntil([&] {
                    if (c == &chart)
                        chart.repaint();
                    else
                        twin.scene().renderSceneToImage();
                    return (!table || !c->studies().trendPanelRect().isEmpty()) && !c->framePacing().isRangeAnimating();
                }))
                return false;
        return true;
    }

    // What the chart's window shows.
    static QImage windowPicture(ChartCanvasV3& chart) {
        return chart.screen()->grabWindow(chart.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // One frame of the chart's clock, and the paint it asks for.
    static void runFrame(ChartCanvasV3& chart) {
        QMetaObject::invokeMethod(&chart, "onFrameTick", Qt::DirectConnection);
        QCoreApplication::sendPostedEvents(&chart, QEvent::UpdateRequest);
    }

    // A chart of `n` one-minute ES bars at the test clock, sized and with a frame prepared.
    std::unique_ptr<ChartCanvasV3> loadedChart(int n = 200, QSize size = QSize(900, 520)) {
        auto chart = std::make_unique<ChartCanvasV3>(&engine);
        chart->series().setNowForTest(kNowMs);
        chart->resize(size);
        chart->setTimeframe(QStringLiteral("1m"));
        EXPECT_TRUE(SnapshotStore::instance().ingestChartJson("ES", "1m", wavePayload(n, kLastStartSec)));
        EXPECT_TRUE(waitUntil([&] { return chart->series().barCountForTest() == uint64_t(n); }));
        return chart;
    }

    Sandbox sandbox;
    EngineHandle engine;
};

} // namespace

TEST_F(ChartCanvasV3Test, NewChartAndSwitches) {
    ChartCanvasV3 chart(&engine);
    EXPECT_EQ(chart.symbol(), "ES");
    EXPECT_EQ(chart.timeframe(), "VOL");
    EXPECT_DOUBLE_EQ(chart.series().tickSize(), 0.25);
    EXPECT_EQ(chart.series().historyKey(), "tpo");
    EXPECT_EQ(chart.windowTitle(), "Chart");
    EXPECT_EQ(chart.minimumSize(), QSize(260, 200));

    QSignalSpy symbols(&chart.events(), &ChartEvents::symbolChanged);
    QSignalSpy frames(&chart.events(), &ChartEvents::timeframeChanged);
    QSignalSpy history(&chart.events(), &ChartEvents::historyRequested);
    struct Row {
        bool symbol;
        const char* text;
        const char* expectSymbol;
        const char* expectTf;
        bool emits;
    };
    const Row rows[] = {
        {true, "ES", "ES", "VOL", false}, {true, "", "ES", "VOL", false},   {true, "es", "es", "VOL", true},
        {false, "1D", "es", "1D", true},  {false, "1d", "es", "1D", false}, {false, "1M", "es", "1m", true},
        {false, "", "es", "1m", false},
    };
    for (const Row& r : rows) {
        const qsizetype before = history.size();
        if (r.symbol)
            chart.setSymbol(r.text);
        else
            chart.setTimeframe(r.text);
        EXPECT_EQ(chart.symbol(), r.expectSymbol) << r.text;
        EXPECT_EQ(chart.timeframe(), r.expectTf) << r.text;
        EXPECT_EQ(history.size() > before, r.emits) << r.text;
    }
    EXPECT_EQ(symbols.size(), 1);
    EXPECT_EQ(frames.size(), 2);
    EXPECT_TRUE(chart.series().isLoading());
}

TEST_F(ChartCanvasV3Test, VolumeChartReadsTpoHistoryAndIdenticalPayloadBuildsNothing) {
    ChartCanvasV3 chart(&engine);
    chart.series().setNowForTest(kNowMs);
    const QByteArray payload = wavePayload(50, kLastStartSec);
    // The store tells its subscribers of an ingest before it returns, so a chart that took the
    // wrong key would be building (or would hold bars) right here.
    SnapshotStore::instance().ingestChartJson("ES", "VOL", payload);
    EXPECT_FALSE(chart.series().isBuilding());
    EXPECT_EQ(chart.series().barCountForTest(), 0u);
    SnapshotStore::instance().ingestChartJson("ES", "tpo", payload);
    ASSERT_TRUE(waitUntil([&] { return chart.series().barCountForTest() == 50; }));
    EXPECT_FALSE(chart.series().isLoading());

    const uint64_t workspaceGen = chart.series().workspaceGeneration();
    const uint64_t dataGen = chart.series().dataGeneration();
    SnapshotStore::instance().ingestChartJson("ES", "tpo", payload);
    EXPECT_FALSE(chart.series().isBuilding());
    EXPECT_EQ(chart.series().workspaceGeneration(), workspaceGen);
    EXPECT_EQ(chart.series().dataGeneration(), dataGen);

    // A payload that only moves the forming bar leaves the completed-bars signature alone.
    QByteArray moved = payload;
    moved.replace("\"volume\":149", "\"volume\":150");
    SnapshotStore::instance().ingestChartJson("ES", "tpo", moved);
    ASSERT_TRUE(waitUntil([&] { return chart.series().workspaceGeneration() > workspaceGen; }));
    EXPECT_EQ(chart.series().dataGeneration(), dataGen);
}

TEST_F(ChartCanvasV3Test, OnlyTheNewestJobAppliesAndADragHoldsItBack) {
    auto chart = loadedChart(60);
    // A forced rebuild supersedes the job in flight: the earlier result is never applied.
    SnapshotStore::instance().ingestChartJson("ES", "1m", wavePayload(70, kLastStartSec));
    ASSERT_TRUE(chart->series().isBuilding());
    chart->setSymbol("NQ");
    chart->setSymbol("ES");
    ASSERT_TRUE(waitUntil([&] {
        return !chart->series().isBuilding() && chart->series().barCountForTest() == 70;
    }));

    // During a drag the finished build waits; the release applies it.
    chart->navigation().setPanActive(true);
    SnapshotStore::instance().ingestChartJson("ES", "1m", wavePayload(80, kLastStartSec));
    ASSERT_TRUE(waitUntil([&] { return chart->series().hasPendingWorkspace(); }));
    EXPECT_EQ(chart->series().barCountForTest(), 70u);
    chart->navigation().setPanActive(false);
    chart->series().applyPendingWorkspace();
    EXPECT_EQ(chart->series().barCountForTest(), 80u);
    EXPECT_FALSE(chart->series().hasPendingWorkspace());
}

TEST_F(ChartCanvasV3Test, OlderHistoryAtTheLeftEdgeAndPrependedBarsStayInView) {
    auto chart = loadedChart(300);
    QSignalSpy older(&chart->events(), &ChartEvents::olderHistoryRequested);
    Viewport& vp = chart->view().viewportToMove();
    vp.barWidth = 8;
    vp.visibleBars = 100;
    vp.setFirstClamped(40, 300);
    chart->view().computeGeometry();
    EXPECT_EQ(older.size(), 0);
    const int64_t firstSec = kLastStartSec - 299 * 60;

    // Older rows arrive in front: the same bars stay on screen (40 becomes 540).
    const QByteArray merged = wavePayload(800, kLastStartSec);
    SnapshotStore::instance().ingestChartJson("ES", "1m", merged);
    ASSERT_TRUE(waitUntil([&] { return chart->series().barCountForTest() == 800; }));
    chart->view().computeGeometry();
    EXPECT_EQ(chart->view().layout().viewport.first, 540u);

    // At the oldest bar one request goes out; staying there sends nothing more.
    vp.setFirstClamped(0, 800);
    chart->view().computeGeometry();
    chart->view().computeGeometry();
    ASSERT_EQ(older.size(), 1);
    EXPECT_EQ(older.at(0).at(2).toLongLong(), kLastStartSec - 799 * 60);
    EXPECT_NE(older.at(0).at(2).toLongLong(), firstSec);
    // An empty answer stops further requests, even after leaving and coming back.
    chart->series().noteOlderHistoryResult(0);
    vp.setFirstClamped(60, 800);
    chart->view().computeGeometry();
    vp.setFirstClamped(0, 800);
    chart->view().computeGeometry();
    EXPECT_EQ(older.size(), 1);
}

TEST_F(ChartCanvasV3Test, PointerMovesRepaintOnlyTheCrosshairRegion) {
    auto chart = loadedChart(100, QSize(900, 520));
    chart->view().setPointerForTest(300, 200);
    const QRegion first = chart->framePacing().cursorDamageRegion();
    EXPECT_TRUE(first.contains(QPoint(300, 400)));  // the crosshair column
    EXPECT_TRUE(first.contains(QPoint(850, 200)));  // its row and the price pill
    EXPECT_TRUE(first.contains(QPoint(600, 450)));  // the hover card below and right
    EXPECT_FALSE(first.contains(QPoint(700, 100))); // far from all of it
    chart->view().setPointerForTest(700, 300);
    const QRegion second = chart->framePacing().cursorDamageRegion();
    EXPECT_TRUE(second.contains(QPoint(300, 400))) << "the previous position is repainted too";
    EXPECT_TRUE(second.contains(QPoint(700, 100)));
    EXPECT_FALSE(second.contains(QPoint(900, 300))) << "clipped to the widget";
    EXPECT_FALSE(second.contains(QPoint(700, 520)));
}

// A chart keeps its least width, so in a dock narrower than that its right edge lies out of
// sight, clipped by what holds it. A frame asks Qt to paint only what is in sight: one that brings
// nothing new into sight asks for no paint (the window was woken for a paint of nothing after
// every such frame, once a second on the desk), a print is shown at once where it is in sight,
// and the edge brought into sight shows the frame as it stands.
TEST_F(ChartCanvasV3Test, AFrameAsksForAPaintOnlyOfWhatIsInSight) {
    auto chart = loadedChart(200, QSize(260, 322));
    QWidget holder;
    holder.resize(210, 322);
    chart->setParent(&holder);
    chart->move(0, 0);
    const auto release = qScopeGuard([&] { chart->setParent(nullptr); });
    chart->view().setPointerForTest(-1, -1);
    holder.show();
    ASSERT_TRUE(waitUntil([&] { return holder.windowHandle() && holder.windowHandle()->isExposed(); }));
    ASSERT_TRUE(waitUntil([&] {
        holder.repaint();
        return !chart->framePacing().isRangeAnimating();
    }));
    ASSERT_EQ(chart->visibleRegion().boundingRect(), QRect(0, 0, 210, 322)) << "the right edge is out of sight";
    struct Requests : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            count += e->type() == QEvent::UpdateRequest ? 1 : 0;
            return false;
        }
    } requests;
    holder.installEventFilter(&requests);
    const auto frame = [&] {
        QMetaObject::invokeMethod(chart.get(), "onFrameTick", Qt::DirectConnection);
        QCoreApplication::sendPostedEvents();
    };
    const auto window = [&] {
        return holder.screen()->grabWindow(holder.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto surface = [&] { return chart->surface().pixels().convertToFormat(QImage::Format_RGB32); };
    // A frame composed whole, shown where it is in sight.
    chart->frameCaches().forgetComposedFrame();
    chart->markDirty();
    frame();
    ASSERT_GT(requests.count, 0) << "the frame composed whole is shown";
    // Frames that change nothing: nothing in sight is left to show.
    for (int i = 0; i < 3; ++i) {
        requests.count = 0;
        chart->markDirty();
        frame();
        EXPECT_EQ(requests.count, 0) << "frame " << i << " asked for a paint with nothing in sight to show";
    }
    // A print changes what is in sight and is shown at once.
    const double high = chart->series().liveBar().formingBar().realHigh;
    const double low = chart->series().liveBar().formingBar().realLow;
    const double price = std::round((low + high) / 2 * 4) / 4 + 0.25;
    requests.count = 0;
    chart->setLastTrades({TradeTick{QStringLiteral("ES"), price, 1, true, 0}});
    frame();
    EXPECT_GT(requests.count, 0) << "the print was shown";
    EXPECT_EQ(differingPixels(window(), surface(), QRect(0, 0, 210, 322)), 0) << "the print in sight";
    // Brought into sight, the edge shows the frame as it stands.
    holder.resize(260, 322);
    ASSERT_TRUE(waitUntil([&] { return chart->visibleRegion().boundingRect() == QRect(0, 0, 260, 322); }));
    ASSERT_TRUE(waitUntil([&] { return window().width() >= 260 && differingPixels(window(), surface(), QRect(0, 0, 260, 322)) == 0; }))
        << "the edge brought into sight";
}

TEST_F(ChartCanvasV3Test, BucketGraceAndDaylightSavingBars) {
    auto chart = loadedChart(30);
    const int64_t end = (kLastStartSec + 60) * 1000;
    struct Row {
        int64_t now;
        bool current;
    };
    for (const Row r : {Row{end + 60000, true}, Row{end + 89999, true}, Row{end + 90000, false}}) {
        chart->series().setNowForTest(r.now);
        EXPECT_EQ(chart->series().lastBarBucketIsCurrent(), r.current) << r.now - end;
    }

    // Daily bars end at the same New York wall-clock time across a daylight-saving change.
    struct Day {
        int64_t startSec; // New York midnight
        int64_t hours;
    };
    for (const Day d : {Day{1741496400, 23}, Day{1762056000, 25}, Day{1749614400, 24}}) {
        ChartCanvasV3 daily(&engine);
        daily.series().setNowForTest(d.startSec * 1000 + 3600000);
        daily.setTimeframe("1D");
        SnapshotStore::instance().ingestChartJson("ES", "1D", wavePayload(5, d.startSec, 86400));
        ASSERT_TRUE(waitUntil([&] { return daily.series().barCountForTest() == 5; }));
        EXPECT_EQ(daily.series().lastBarEndMs() - d.startSec * 1000, d.hours * 3600000) << d.startSec;
        EXPECT_EQ(daily.series().lastBarTimeSec(), d.startSec);
        SnapshotStore::instance().clear();
    }
}

TEST_F(ChartCanvasV3Test, PrintsMoveTheFormingCandle) {
    auto chart = loadedChart(120);
    const ChartTheme& theme = chart->chartTheme();
    const QImage before = chart->scene().renderSceneToImage();
    const ChartLiveBar::FormingBar seed = chart->series().liveBar().formingBar();
    ASSERT_TRUE(seed.seeded);
    const float slot = chart->view().layout().plotWidth / float(chart->view().layout().viewport.visibleBars);
    const int newestX =
        int(chart->view().layout().plotLeft + (119 - double(chart->view().layout().viewport.first) + 0.5) * slot);
    const int prevX = int(newestX - slot);
    const int topBefore = topCandleRow(before, newestX - 2, newestX + 2, theme);
    ASSERT_GE(topBefore, 0);

    TradeTickList batch;
    const double high = seed.realHigh + 30; // 0.6 %: a real move, not a spike
    batch.append(TradeTick{QStringLiteral("NQ"), high + 500, 3, true, 0});
    batch.append(TradeTick{QStringLiteral("ESZ5"), high, 2, true, 0});
    batch.append(TradeTick{QStringLiteral("ES"), high - 1, 1, false, 0});
    chart->setLastTrades(batch);
    EXPECT_DOUBLE_EQ(chart->series().liveBar().formingBar().realHigh, high);
    EXPECT_DOUBLE_EQ(chart->series().liveBar().formingBar().realClose, high - 1);
    EXPECT_DOUBLE_EQ(chart->series().liveBar().formingBar().volume, seed.volume + 3);
    EXPECT_EQ(chart->series().livePoll().tradesSincePoll(), 2);
    EXPECT_EQ(chart->series().tape().tapePrints().size(), 2u);

    const QImage after = chart->scene().renderSceneToImage();
    const int topAfter = topCandleRow(after, newestX - 2, newestX + 2, theme);
    const int topPrev = topCandleRow(after, prevX - 2, prevX + 2, theme);
    ASSERT_GE(topAfter, 0);
    EXPECT_LT(topAfter + 10, topPrev) << "the live high rises above the previous bar";
    EXPECT_NE(topAfter, topBefore);

    // A spike (9 % and far more than 200 ticks away) moves the last price, not the candle.
    const ChartLiveBar::FormingBar held = chart->series().liveBar().formingBar();
    chart->setLastTrade("ES", (high - 1) * 1.09, 1, true);
    EXPECT_DOUBLE_EQ(chart->series().lastTradePrice(), (high - 1) * 1.09);
    EXPECT_DOUBLE_EQ(chart->series().liveBar().formingBar().realHigh, held.realHigh);
    EXPECT_DOUBLE_EQ(chart->series().liveBar().formingBar().realClose, held.realClose);
    // The next print near the spike folds normally.
    chart->setLastTrade("ES", (high - 1) * 1.09 + 0.25, 1, true);
    EXPECT_DOUBLE_EQ(chart->series().liveBar().formingBar().realHigh, (high - 1) * 1.09 + 0.25);
}

TEST_F(ChartCanvasV3Test, PrintsKeepTheirOwnTimeAndTheGateShuts) {
    auto chart = loadedChart(40);
    const double seedHigh = chart->series().liveBar().formingBar().realHigh;
    const int64_t start = kLastStartSec * 1000;
    // A backlog after a reconnect: a print from the bar before and one from the next bucket
    // go on the tape at their own times but do not stretch the newest bar.
    TradeTickList backlog;
    backlog.append(TradeTick{"ES", seedHigh + 5, 1, true, (start - 20000) * 1000});
    backlog.append(TradeTick{"ES", seedHigh + 6, 1, true, (start + 61000) * 1000});
    backlog.append(TradeTick{"ES", seedHigh + 2, 1, true, (start + 10000) * 1000});
    chart->setLastTrades(backlog);
    ASSERT_EQ(chart->series().tape().tapePrints().size(), 3u);
    EXPECT_EQ(chart->series().tape().tapePrints()[0].time, start - 20000);
    EXPECT_EQ(chart->series().tape().tapePrints()[1].time, start + 61000);
    EXPECT_DOUBLE_EQ(chart->series().liveBar().formingBar().realHigh, seedHigh + 2);
    EXPECT_DOUBLE_EQ(chart->series().lastTradePrice(), seedHigh + 2);

    // Ninety seconds after the bucket ends prints stop folding even without a new payload.
    chart->series().setNowForTest(start + 60000 + 90000);
    chart->setLastTrade("ES", seedHigh + 3, 1, true);
    EXPECT_FALSE(chart->series().liveBar().foldGate());
    EXPECT_DOUBLE_EQ(chart->series().liveBar().formingBar().realHigh, seedHigh + 2);
    EXPECT_DOUBLE_EQ(chart->series().lastTradePrice(), seedHigh + 3);
}

// Every change of what lies below the scene tail must reach the screen: a base composed
// before the change is never reused under a fresh tail.
TEST_F(ChartCanvasV3Test, StateChangesReachThePixels) {
    auto chart = loadedChart(150);
    chart->view().setPointerForTest(400, 250);
    struct Row {
        const char* what;
        std::function<void(ChartCanvasV3&)> change;
        bool visible;
    };
    const Row rows[] = {
        {"theme", [](ChartCanvasV3& c) { c.setChartTheme(*ChartTheme::preset("classic")); }, true},
        {"candle style", [](ChartCanvasV3& c) { c.series().setCandleStyle(ChartCanvasV3::HeikinAshi); }, true},
        {"inverted scale", [](ChartCanvasV3& c) { c.view().setPriceScaleInverted(true); }, true},
        {"line chart", [](ChartCanvasV3& c) { c.series().setChartType(ChartCanvasV3::ChartType::Line); }, true},
        {"completed bars",
         [](ChartCanvasV3& c) {
             SnapshotStore::instance().ingestChartJson("ES", "1m", wavePayload(150, kLastStartSec, 60, 5003.0));
             waitUntil([&] { return !c.series().isBuilding(); });
         },
         true},
        {"study outputs", [](ChartCanvasV3& c) { c.series().noteStudyOutputsChanged(); }, false},
        {"heat", [](ChartCanvasV3& c) { c.layers().get<DepthHeatLayer>().bumpGeneration(); }, false},
        {"period levels", [](ChartCanvasV3& c) { c.setPeriodLevels(c.periodLevels()); }, false},
        {"dropped layer", [](ChartCanvasV3& c) { c.invalidateLayer(); }, false},
    };
    chart->show();
    for (const Row& r : rows) {
        const QImage before = chart->grab().toImage();
        const uint64_t key = chart->frameCaches().baseKey();
        r.change(*chart);
        chart->scene().prepareFrame();
        const QImage after = chart->grab().toImage();
        EXPECT_NE(chart->frameCaches().baseKey(), key) << r.what;
        if (r.visible) {
            EXPECT_GT(differingPixels(before, after, QRect(8, 50, 800, 400)), 100) << r.what;
        }
    }
}

// A frame over an unchanged base puts the base back only where the last frame's tail drew. A
// walk of the pointer and the live price over the whole plot (the crosshair, the price line and
// pills, the header readout and the hover card all move far) must leave on screen exactly the
// scene drawn afresh, frame after frame: nothing the tail drew before may stay behind.
TEST_F(ChartCanvasV3Test, LiveFramesOverTheBaseLeaveNothingOfTheFramesBefore) {
    auto chart = loadedChart(160);
    chart->show();
    chart->view().setPointerForTest(420, 240);
    chart->grab();
    // Prints inside the forming bar's range: the price line moves, the fitted range does not.
    const double low = chart->series().liveBar().formingBar().realLow,
                 high = chart->series().liveBar().formingBar().realHigh;
    const QPoint walk[] = {{120, 90}, {860, 480}, {860, 60}, {30, 300}, {500, 500}, {700, 150}, {-1, -1}, {410, 260}};
    const double at[] = {0.5, 0, 1, 0.25, 0.75, 1, 0, 0.5};
    for (size_t i = 0; i < std::size(walk); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        chart->view().setPointerForTest(walk[i].x(), walk[i].y());
        const double price = std::round((low + (high - low) * at[i]) * 4) / 4;
        chart->setLastTrades({TradeTick{QStringLiteral("ES"), price, 1, i % 2 == 0, 0}});
        chart->scene().prepareFrame();
        const uint64_t base = chart->frameCaches().baseKey();
        const QImage shown = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(chart->frameCaches().baseKey(), base) << "the frame drew over the kept base";
        const QImage fresh = chart->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(differingPixels(shown, fresh, shown.rect()), 0);
    }
}

// The frame tick composes a live frame itself and asks Qt to show only where the surface
// changed: the window must then hold the whole frame, as a full composition draws it, with
// nothing left of the crosshairs and prices before.
TEST_F(ChartCanvasV3Test, LiveFramesTheTickComposesShowOnlyWhatChangedAndTheWindowHoldsTheWholeFrame) {
    auto chart = loadedChart(160);
    chart->view().setPointerForTest(420, 240);
    chart->show();
    ASSERT_TRUE(waitUntil([&] { return chart->windowHandle() && chart->windowHandle()->isExposed(); }));
    chart->repaint();
    struct PaintRegions : QObject {
        QList<QRegion> seen;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                seen.append(static_cast<QPaintEvent*>(e)->region());
            return false;
        }
    } regions;
    chart->installEventFilter(&regions);
    const double low = chart->series().liveBar().formingBar().realLow,
                 high = chart->series().liveBar().formingBar().realHigh;
    const QPoint walk[] = {{120, 90}, {860, 480}, {860, 60}, {30, 300}, {500, 500}, {700, 150}, {-1, -1}, {410, 260}};
    const double at[] = {0.5, 0, 1, 0.25, 0.75, 1, 0, 0.5};
    for (size_t i = 0; i < std::size(walk); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        regions.seen.clear();
        chart->view().setPointerForTest(walk[i].x(), walk[i].y());
        const double price = std::round((low + (high - low) * at[i]) * 4) / 4;
        chart->setLastTrades({TradeTick{QStringLiteral("ES"), price, 1, i % 2 == 0, 0}});
        QMetaObject::invokeMethod(chart.get(), "onFrameTick", Qt::DirectConnection);
        QCoreApplication::sendPostedEvents(chart.get(), QEvent::UpdateRequest);
        ASSERT_EQ(regions.seen.size(), 1) << "one paint shows the frame";
        int asked = 0; // the rectangles of a region do not overlap
        for (const QRect& r : regions.seen.front())
            asked += r.width() * r.height();
        EXPECT_LT(asked, chart->width() * chart->height() / 2) << "a live frame asks for its changes, not the whole widget";
        const QImage shown =
            chart->screen()->grabWindow(chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), chart->size());
        const QImage composed = chart->surface().pixels().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(differingPixels(shown, composed, shown.rect()), 0) << "the window shows the frame composed";
    }
    // And that frame is the scene drawn afresh (an export drops the kept base, so only once).
    const QImage shown =
        chart->screen()->grabWindow(chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fresh = chart->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(differingPixels(shown, fresh, shown.rect()), 0);
}

// The chrome stays on the surface between live frames: a print changes the price, its line and
// pill and the header's readout, and a live frame asks Qt for those alone, not for the symbol
// or the toolbar.
TEST_F(ChartCanvasV3Test, ALiveFrameLeavesTheChromeInPlaceAndAsksOnlyForWhatThePrintChanged) {
    auto chart = loadedChart(160);
    chart->view().setPointerForTest(-1, -1); // no crosshair over the price axis
    chart->show();
    ASSERT_TRUE(waitUntil([&] { return chart->windowHandle() && chart->windowHandle()->isExposed(); }));
    chart->repaint();
    const double low = chart->series().liveBar().formingBar().realLow,
                 high = chart->series().liveBar().formingBar().realHigh;
    const double prices[] = {std::round((low + (high - low) * 0.2) * 4) / 4,
                             std::round((low + (high - low) * 0.8) * 4) / 4};
    // The symbol and the toolbar's left end, which no print changes.
    const QRegion chromeAway = QRegion(QRect(0, 0, 60, 16)) + QRect(0, 26, 300, 10);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(testing::Message() << "print " << i);
        chart->setLastTrades({TradeTick{QStringLiteral("ES"), prices[i % 2], 1, i % 2 == 0, 0}});
        QMetaObject::invokeMethod(chart.get(), "onFrameTick", Qt::DirectConnection);
        const QRegion asked = chart->surface().unpresented();
        EXPECT_FALSE(asked.isEmpty());
        // The first frame after the whole one puts the whole base back.
        if (i > 0)
            EXPECT_TRUE(asked.intersected(chromeAway).isEmpty()) << "the frame shows chrome that did not change";
        QCoreApplication::sendPostedEvents(chart.get(), QEvent::UpdateRequest);
        const QImage shown =
            chart->screen()->grabWindow(chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage composed = chart->surface().pixels().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(differingPixels(shown, composed, shown.rect()), 0);
    }
    const QImage fresh = chart->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = chart->screen()->grabWindow(chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(differingPixels(shown, fresh, shown.rect()), 0);
}

// A print leaves a crosshair that did not move where it is: the frame asks for the price, its
// line and pill and the forming candle, not for the crosshair's lines, pills and card or the time
// labels, which it neither puts back nor draws again. Where the price line comes onto the
// crosshair, the crosshair is drawn again there, and the window still holds the frame as drawn
// afresh; a pointer that moves takes the crosshair with it.
TEST_F(ChartCanvasV3Test, ALiveFrameLeavesACrosshairThatDidNotMoveAndTheTimeLabelsInPlace) {
    auto chart = loadedChart(160);
    chart->view().setPointerForTest(300, 240);
    chart->show();
    ASSERT_TRUE(waitUntil([&] { return chart->windowHandle() && chart->windowHandle()->isExposed(); }));
    chart->repaint();
    const auto window = [&] {
        return chart->screen()->grabWindow(chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const double low = chart->series().liveBar().formingBar().realLow,
                 high = chart->series().liveBar().formingBar().realHigh;
    const auto tick = [](double p) { return std::round(p * 4) / 4; };
    struct Row {
        const char* what;
        double at;      // of the forming bar's range
        QPoint pointer; // where the pointer is for the frame
        enum { Either, Kept, Afresh } crosshair;
    };
    // The first frame after the whole one puts back all that frame drew, the chrome with it.
    const Row rows[] = {
        {"the first print", 0.5, {300, 240}, Row::Either},
        {"a print", 0.1, {300, 240}, Row::Kept},
        {"a print the other way", 0.9, {300, 240}, Row::Kept},
        {"a print again", 0.3, {300, 240}, Row::Kept},
        {"a print as the pointer moves", 0.7, {520, 300}, Row::Afresh},
        {"a print after it", 0.2, {520, 300}, Row::Kept},
        {"another print", 0.6, {520, 300}, Row::Kept},
    };
    double previous = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const ChartView::Layout lay = chart->view().layout();
        const float plotBottom = lay.plotTop + lay.plotHeight;
        // Where the crosshair stands and no print draws: its vertical line below every price line
        // and candle, and the time labels and its time pill along the axis.
        const float below = chart->view().priceMapper().priceToY(low) + 24;
        ASSERT_LT(below, plotBottom - 40);
        const int x = chart->view().pointer().x();
        const QRegion still = QRegion(int(lay.plotLeft), int(plotBottom) + 2, int(lay.plotWidth) - 80, 18) +
                              QRect(x - 2, int(below), 5, int(plotBottom - below) - 4);
        const double price = tick(low + (high - low) * r.at);
        ASSERT_NE(price, previous) << "every row is a print that moves the price";
        previous = price;
        chart->view().setPointerForTest(r.pointer.x(), r.pointer.y());
        chart->setLastTrades({TradeTick{QStringLiteral("ES"), price, 1, true, 0}});
        QMetaObject::invokeMethod(chart.get(), "onFrameTick", Qt::DirectConnection);
        const QRegion asked = chart->surface().unpresented();
        ASSERT_FALSE(asked.isEmpty());
        if (r.crosshair == Row::Afresh)
            EXPECT_FALSE(asked.intersected(still).isEmpty()) << "the crosshair where it was is drawn afresh";
        if (r.crosshair == Row::Kept)
            EXPECT_TRUE(asked.intersected(still).isEmpty()) << "the frame shows a crosshair or labels that stood still";
        QCoreApplication::sendPostedEvents(chart.get(), QEvent::UpdateRequest);
        const QImage composed = chart->surface().pixels().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(differingPixels(window(), composed, composed.rect()), 0);
    }
    const QImage fresh = chart->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(differingPixels(window(), fresh, fresh.rect()), 0);
}

// A frame that leaves the price where it was (the crosshair moves over a quiet market) changes
// neither the header's readout nor the price's line and pill: the frame keeps them where they
// are, neither put back nor drawn again, and the header's texts are not composed again; a print
// that moves the price takes both with it. The window holds the frame as drawn afresh.
TEST_F(ChartCanvasV3Test, AFrameAtThePriceShownLeavesTheHeaderAndThePriceLineInPlace) {
    auto chart = loadedChart(160);
    chart->view().setPointerForTest(-1, -1);
    chart->show();
    ASSERT_TRUE(waitUntil([&] { return chart->windowHandle() && chart->windowHandle()->isExposed(); }));
    chart->repaint();
    const auto window = [&] {
        return chart->screen()->grabWindow(chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const LiveReadoutLayer& readouts = chart->layers().get<LiveReadoutLayer>();
    const double low = chart->series().liveBar().formingBar().realLow,
                 high = chart->series().liveBar().formingBar().realHigh;
    const auto tick = [](double p) { return std::round(p * 4) / 4; };
    struct Row {
        const char* what;
        double at;      // the price, of the forming bar's range
        QPoint pointer; // where the pointer is for the frame
        enum { Either, Kept, Afresh } readouts;
    };
    // The first frame after the whole one puts back all that frame drew.
    const Row rows[] = {
        {"the first print", 0.5, {-1, -1}, Row::Either},
        {"the pointer comes in", 0.5, {500, 300}, Row::Kept},
        {"the pointer moves", 0.5, {560, 320}, Row::Kept},
        {"a print that moves the price", 0.2, {560, 320}, Row::Afresh},
        {"the pointer moves at the new price", 0.2, {620, 280}, Row::Kept},
    };
    const unsigned header = 1u << LiveReadoutLayer::kHeaderPart, line = 1u << LiveReadoutLayer::kPriceLinePart;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const double price = tick(low + (high - low) * r.at);
        const uint64_t composed = readouts.headerCompositions();
        if (r.pointer != chart->view().pointer()) {
            chart->view().setPointerForTest(r.pointer.x(), r.pointer.y());
            chart->framePacing().askCursorFrame();
        }
        if (price != chart->series().liveBar().lastTradePrice())
            chart->setLastTrades({TradeTick{QStringLiteral("ES"), price, 1, true, 0}});
        QMetaObject::invokeMethod(chart.get(), "onFrameTick", Qt::DirectConnection);
        QCoreApplication::sendPostedEvents(chart.get(), QEvent::UpdateRequest);
        const unsigned kept = chart->frameCaches().tailDamage().keptParts();
        if (r.readouts == Row::Kept) {
            EXPECT_EQ(kept & header, header) << "the header's readout, which did not change, is kept";
            EXPECT_EQ(kept & line, line) << "the price line, which did not move, is kept";
            EXPECT_EQ(readouts.headerCompositions(), composed) << "the header's texts are as they were";
        }
        if (r.readouts == Row::Afresh) {
            EXPECT_EQ(kept & (header | line), 0u) << "the header and the price line show the new price";
            EXPECT_EQ(readouts.headerCompositions(), composed + 1);
        }
        const QImage surface = chart->surface().pixels().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(differingPixels(window(), surface, surface.rect()), 0);
    }
    const QImage fresh = chart->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(differingPixels(window(), fresh, fresh.rect()), 0);
}

// A trader moves the pointer while prints come in: the frame of a print draws the crosshair at
// the pointer's new place, and when the pointer alone moves on, the window takes that crosshair
// away too; what it shows is the chart drawn afresh, with no column or row of a crosshair left.
TEST_F(ChartCanvasV3Test, ACrosshairDrawnWithAPrintGoesWhenThePointerMovesOn) {
    auto chart = loadedChart(300, QSize(1400, 700));
    chart->show();
    ASSERT_TRUE(waitUntil([&] { return chart->windowHandle() && chart->windowHandle()->isExposed(); }));
    chart->repaint();
    const auto window = [&] {
        return chart->screen()->grabWindow(chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto frame = [&] {
        QMetaObject::invokeMethod(chart.get(), "onFrameTick", Qt::DirectConnection);
        QCoreApplication::sendPostedEvents(chart.get(), QEvent::UpdateRequest);
    };
    const double low = chart->series().liveBar().formingBar().realLow,
                 high = chart->series().liveBar().formingBar().realHigh;
    QTest::mouseMove(chart.get(), QPoint(600, 250));
    frame();
    // The pointer moves and a print comes before the next tick: the print's frame draws both.
    QTest::mouseMove(chart.get(), QPoint(780, 190));
    chart->setLastTrades({TradeTick{QStringLiteral("ES"), std::round((low + high) / 2 * 4) / 4, 1, true, 0}});
    frame();
    // Far from there the pointer moves alone.
    QTest::mouseMove(chart.get(), QPoint(1150, 480));
    frame();
    const QImage fresh = chart->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(differingPixels(window(), fresh, fresh.rect()), 0);
}

// A print changes neither the session box nor the price axis's spine: a live frame keeps both
// where they are, also where the crosshair stands over the box and the price line moves through
// it (the tiles the box shares with the crosshair come back first), and the frame stays a tail,
// never the whole frame composed again; the window holds the frame as drawn afresh throughout.
TEST_F(ChartCanvasV3Test, APrintLeavesTheSessionBoxAndTheAxisSpineInPlace) {
    auto chart = loadedChart(160);
    chart->view().setPointerForTest(-1, -1);
    chart->show();
    ASSERT_TRUE(waitUntil([&] { return chart->windowHandle() && chart->windowHandle()->isExposed(); }));
    chart->repaint();
    const float* box = chart->layers().get<SessionStatsLayer>().box();
    ASSERT_GT(box[2], box[0]) << "a new chart shows its session box";
    const QRectF boxRect(QPointF(box[0], box[1]), QPointF(box[2], box[3]));
    const auto window = [&] {
        return chart->screen()->grabWindow(chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const CoordinateMapper m = chart->view().priceMapper();
    const auto priceAt = [&](double y) { return std::round(m.yToPrice(float(y)) * 4) / 4; };
    const double low = chart->series().liveBar().formingBar().realLow,
                 high = chart->series().liveBar().formingBar().realHigh;
    struct Row {
        const char* what;
        double price;
        QPoint pointer;
        bool checked; // the first frame puts back all the whole one drew; the crosshair's first
                      // frame may compose the whole frame
    };
    // The price's pill stays clear of the crosshair's on the axis: a pill drawn onto the kept
    // crosshair's where the chrome was laid makes a whole frame (the chrome's own rule).
    ASSERT_GT(boxRect.height() / 2, 34);
    const QPoint overBox = boxRect.center().toPoint();
    const Row rows[] = {
        {"the first print", low + (high - low) / 2, {-1, -1}, false},
        {"a print", low, {-1, -1}, true},
        {"a print the other way", high, {-1, -1}, true},
        {"the crosshair comes over the box", high, overBox, false},
        {"the price line moves through the box under it", priceAt(boxRect.center().y() + 26), overBox, true},
        {"and on through it", priceAt(boxRect.center().y() + 34), overBox, true},
    };
    const unsigned boxPart = 1u << 1, spinePart = 1u << 2;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.pointer != chart->view().pointer()) {
            chart->view().setPointerForTest(r.pointer.x(), r.pointer.y());
            chart->framePacing().askCursorFrame();
        }
        if (r.price != chart->series().liveBar().lastTradePrice())
            chart->setLastTrades({TradeTick{QStringLiteral("ES"), r.price, 1, true, 0}});
        QMetaObject::invokeMethod(chart.get(), "onFrameTick", Qt::DirectConnection);
        const QRegion asked = chart->surface().unpresented();
        QCoreApplication::sendPostedEvents(chart.get(), QEvent::UpdateRequest);
        if (r.checked) {
            const unsigned kept = chart->frameCaches().tailDamage().keptParts();
            EXPECT_EQ(kept & boxPart, boxPart) << "the box a print does not change is kept";
            if (r.pointer.x() < 0)
                EXPECT_EQ(kept & spinePart, spinePart) << "the spine a print does not change is kept";
            int area = 0;
            for (const QRect& q : asked)
                area += q.width() * q.height();
            EXPECT_LT(area, chart->width() * chart->height() / 2) << "a live frame is a tail";
        }
        const QImage surface = chart->surface().pixels().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(differingPixels(window(), surface, surface.rect()), 0);
    }
    const QImage fresh = chart->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(differingPixels(window(), fresh, fresh.rect()), 0);
}

// The pointer rests by the price axis, its pill on the axis, while prints walk the last price's
// pill up and down past it: where the two pills and the axis spine share tiles, the price pill
// and its line are drawn afresh between the kept spine and the kept crosshair. Every frame the
// window shows what a twin chart fed the same prints draws afresh, with no row of either pill
// left behind, and each frame stays a tail. A print at the same price moves no pill, yet the
// crosshair's card over the newest bar shows the volume and delta it added.
TEST_F(ChartCanvasV3Test, ThePricePillWalkingPastTheCrosshairsPillLeavesNeitherBehind) {
    auto chart = loadedChart(160);
    auto twin = loadedChart(160);
    for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
        c->show();
        ASSERT_TRUE(waitUntil([&] { return c->windowHandle() && c->windowHandle()->isExposed(); }));
        c->repaint();
    }
    const auto window = [&] {
        return chart->screen()->grabWindow(chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const ChartView::Layout& lay = chart->view().layout();
    const int spine = int(std::lround(lay.plotLeft + lay.plotWidth));
    const int y0 = int(lay.plotTop + lay.plotHeight / 2);
    const CoordinateMapper m = chart->view().priceMapper();
    const auto priceAt = [&](int y) { return std::round(m.yToPrice(float(y)) * 4) / 4; };
    const QPoint byTheAxis(spine - 3, y0);
    struct Row {
        const char* what;
        int priceY;   // where the print's price lies
        bool pointer; // the pointer comes by the axis first
        bool checked; // the first frames may compose the whole frame
    };
    const Row rows[] = {
        {"the first print, well below the pointer's row", y0 + 40, false, false},
        {"the pointer comes by the axis", y0 + 40, true, false},
        {"the price comes up near the crosshair's pill", y0 + 13, false, true},
        {"onto it from below", y0 + 5, false, true},
        {"onto it from above", y0 - 6, false, true},
        {"a print at the same price", y0 - 6, false, true},
        {"just above it", y0 - 15, false, true},
        {"back down through it", y0 + 9, false, true},
        {"away again", y0 + 44, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.pointer) {
            QTest::mouseMove(chart.get(), byTheAxis);
            twin->view().setPointerForTest(byTheAxis.x(), byTheAxis.y());
        }
        const TradeTickList print{TradeTick{QStringLiteral("ES"), priceAt(r.priceY), 1, true, 0}};
        chart->setLastTrades(print);
        twin->setLastTrades(print);
        QMetaObject::invokeMethod(chart.get(), "onFrameTick", Qt::DirectConnection);
        const QRegion asked = chart->surface().unpresented();
        QCoreApplication::sendPostedEvents(chart.get(), QEvent::UpdateRequest);
        const QImage shown = window();
        if (r.checked) {
            int area = 0;
            for (const QRect& q : asked)
                area += q.width() * q.height();
            EXPECT_LT(area, chart->width() * chart->height() / 4) << "a live frame is a tail";
        }
        const QImage fresh = twin->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(differingPixels(shown, fresh, fresh.rect()), 0);
    }
}

// The Trend Architect table follows the forming bar print by print over the kept base: the
// frames the tick composes leave the base as it was (the chrome, and with it the whole base, was
// drawn again on every cent the price moved while the table was part of it), and each shows
// exactly what a twin chart draws whole from the same prints, pointer and fold: the table's
// rows, its fold and unfold, the crosshair crossing it and the price line under it.
TEST_F(ChartCanvasV3Test, TheTrendTableFollowsThePrintsOverTheKeptBaseAndEachFrameIsTheSceneDrawnWhole) {
    auto chart = loadedChart(400);
    auto twin = loadedChart(400);
    for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
        ASSERT_TRUE(showsTrendTable(c)) << "the table is drawn";
    }
    const TrendTableLayer& table = chart->layers().get<TrendTableLayer>();
    const QRectF box = chart->studies().trendPanelRect();
    const double low = chart->series().liveBar().formingBar().realLow,
                 high = chart->series().liveBar().formingBar().realHigh;
    const auto window = [&] {
        return chart->screen()->grabWindow(chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QPoint overTable = (box.topLeft() + QPointF(box.width() * 0.6, box.height() * 0.5)).toPoint();
    struct Step {
        const char* what;
        double at;      // the print within the forming bar's range
        QPoint pointer; // (-1, -1): away
        int fold;       // 1 folds the table, -1 unfolds it, 0 leaves it
    };
    const Step steps[] = {
        {"a print with the pointer away", 0.5, {-1, -1}, 0},
        {"a print at the bar's low", 0.0, {-1, -1}, 0},
        {"at its high", 1.0, {-1, -1}, 0},
        {"the crosshair over the table", 0.25, overTable, 0},
        {"a print under the still crosshair", 0.75, overTable, 0},
        {"the table folds", 0.5, overTable, 1},
        {"a print while folded", 0.1, {-1, -1}, 0},
        {"it unfolds under the crosshair", 0.9, overTable + QPoint(0, 30), -1},
        {"the pointer leaves", 0.4, {-1, -1}, 0},
        {"back at the low", 0.0, {-1, -1}, 0},
    };
    const uint64_t base = chart->frameCaches().baseKey();
    const uint64_t redrawsBefore = table.redraws();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
            c->view().setPointerForTest(s.pointer.x(), s.pointer.y());
            if (s.fold != 0)
                c->studies().setBoxFolded(ChartStudies::FoldingBox::TrendTable, s.fold > 0);
            c->setLastTrades(
                {TradeTick{QStringLiteral("ES"), std::round((low + (high - low) * s.at) * 4) / 4, 1, s.at >= 0.5, 0}});
        }
        QMetaObject::invokeMethod(chart.get(), "onFrameTick", Qt::DirectConnection);
        const QRegion asked = chart->surface().unpresented();
        QCoreApplication::sendPostedEvents(chart.get(), QEvent::UpdateRequest);
        EXPECT_EQ(chart->frameCaches().baseKey(), base) << "the frame was composed over the kept base";
        int area = 0;
        for (const QRect& q : asked)
            area += q.width() * q.height();
        EXPECT_LT(area, chart->width() * chart->height() / 2) << "a live frame shows only what changed";
        const QImage shown = window();
        EXPECT_EQ(differingPixels(shown, chart->surface().pixels().convertToFormat(QImage::Format_RGB32), shown.rect()),
                  0)
            << "the window shows the frame composed";
        // Drawn whole, the table from nothing kept.
        twin->layers().get<TrendTableLayer>().dropCache();
        const QImage whole = twin->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(differingPixels(shown, whole, whole.rect()), 0) << "the frame is the scene drawn whole";
    }
    EXPECT_GE(table.redraws(), redrawsBefore + 2) << "the fold and the unfold drew the table anew";
}

// A Trend Architect table folded to its title row (by the trader, or where the desk's chart has
// no room for more) shows none of its figures: prints that move them leave its picture as it
// was, while unfolding it, or a print that moves the figures of the table unfolded, draws it
// anew. Every frame is what a twin fed the same draws whole, its table kept from nothing.
TEST_F(ChartCanvasV3Test, AFoldedTrendTableIsLeftAsItIsWhileTheFiguresItHidesMove) {
    auto chart = loadedChart(400, QSize(360, 620));
    auto twin = loadedChart(400, QSize(360, 620));
    for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
        c->view().setPointerForTest(-1, -1);
        ASSERT_TRUE(showsTrendTable(c)) << "the table is drawn";
    }
    const TrendTableLayer& table = chart->layers().get<TrendTableLayer>();
    const double low = chart->series().liveBar().formingBar().realLow,
                 high = chart->series().liveBar().formingBar().realHigh;
    const auto window = [&] {
        return chart->screen()->grabWindow(chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    // The key of every row the table holds, shown or not.
    const auto figures = [&] {
        const studies::TrendArchitectPanel* panel = chart->studies().shownTrendPanel();
        return panel ? trendArchitectPanelKey(chart->chartTheme(), *panel) : 0;
    };
    enum class Drawn { Again, Not, AsFiguresMove };
    const struct {
        const char* what;
        double price;
        int fold; // 1 folds the table, -1 unfolds it, 0 leaves it
        Drawn drawn;
    } steps[] = {
        {"the trader folds it", high + 1, 1, Drawn::Again},
        {"a print above the bar", high + 3, 0, Drawn::Not},
        {"one far below it", low - 6, 0, Drawn::Not},
        {"back above it", high + 4, 0, Drawn::Not},
        {"one further down", low - 9, 0, Drawn::Not},
        {"the trader unfolds it", low - 9, -1, Drawn::Again},
        {"a print while unfolded", high + 5, 0, Drawn::AsFiguresMove},
        {"the trader folds it again", high + 5, 1, Drawn::Again},
        {"a print below while folded", low - 10, 0, Drawn::Not},
    };
    int moved = 0; // prints that moved the figures of a folded table
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        const uint64_t before = table.redraws(), figured = figures();
        for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
            if (s.fold != 0)
                c->studies().setBoxFolded(ChartStudies::FoldingBox::TrendTable, s.fold > 0);
            c->setLastTrades({TradeTick{QStringLiteral("ES"), s.price, 40, s.price > high, 0}});
        }
        QMetaObject::invokeMethod(chart.get(), "onFrameTick", Qt::DirectConnection);
        QCoreApplication::sendPostedEvents(chart.get(), QEvent::UpdateRequest);
        ASSERT_TRUE(waitUntil([&] { return !chart->framePacing().isRangeAnimating(); }));
        ASSERT_TRUE(waitUntil([&] {
            twin->scene().renderSceneToImage();
            return !twin->framePacing().isRangeAnimating();
        }));
        const bool figuresMoved = figures() != figured, drawn = table.redraws() > before;
        if (s.drawn == Drawn::Not)
            moved += figuresMoved;
        const bool expected = s.drawn == Drawn::Again || (s.drawn == Drawn::AsFiguresMove && figuresMoved);
        EXPECT_EQ(drawn, expected) << "the table " << (expected ? "was not" : "was") << " drawn anew ("
                                   << (figuresMoved ? "" : "no ") << "figure moved)";
        expectTheFrameIsTheTwinDrawnWhole(*chart, *twin, window());
    }
    EXPECT_GE(moved, 3) << "the prints moved the folded table's figures";
}

// The gamma plates the Trend Architect table keeps clear of move with every level pushed and
// every range the chart eases to, mostly far from the table: a plate that moves elsewhere leaves
// the table's picture, and its place, as they were, one that comes into its way steps the table
// down and draws it anew, and every frame is what a twin draws whole with its table kept from
// nothing.
TEST_F(ChartCanvasV3Test, GammaPlatesMovingAwayFromTheTrendTableLeaveItsPicture) {
    auto chart = loadedChart(400, QSize(360, 620));
    auto twin = loadedChart(400, QSize(360, 620));
    for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
        c->view().setPointerForTest(-1, -1);
        ASSERT_TRUE(showsTrendTable(c)) << "the table is drawn";
    }
    const TrendTableLayer& table = chart->layers().get<TrendTableLayer>();
    const QRectF box = chart->studies().trendPanelRect();
    const CoordinateMapper m = chart->view().priceMapper();
    const auto priceAt = [&](double y) { return std::round(m.yToPrice(float(y)) * 4) / 4; };
    const double lo = chart->view().layout().shownPriceLo, hi = chart->view().layout().shownPriceHi;
    const float bottom = chart->view().layout().plotTop + chart->view().layout().plotHeight;
    // A wall beyond the range (an edge marker), a flip low in the plot and a level whose plate
    // is placed as the step says.
    const auto levels = [&](double plateY) {
        QList<RavozivGexLevel> l;
        l.append(RavozivGexLevel{std::round(hi) + 12, QStringLiteral("CALL WALL"), 0});
        l.append(RavozivGexLevel{priceAt(bottom - 40), QStringLiteral("ZERO GAMMA"), 2});
        l.append(RavozivGexLevel{priceAt(plateY), QStringLiteral("PUT WALL"), 1});
        l.append(RavozivGexLevel{std::round(lo) - 15, QStringLiteral("MAX PAIN"), 4});
        return l;
    };
    const auto window = [&] {
        return chart->screen()->grabWindow(chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const struct {
        const char* what;
        double plateY;
        bool redraw; // the table is drawn anew
        bool place;  // its place is worked out anew: a plate crossed or left a box it tried
    } steps[] = {
        {"the levels come, low in the plot", bottom - 80, false, false},
        {"the plate moves a few rows", bottom - 95, false, false},
        {"it moves halfway up", (box.bottom() + bottom) / 2, false, false},
        {"it comes into the table's way", box.center().y(), true, true},
        {"it stays there", box.center().y(), false, false},
        {"it leaves again", bottom - 80, true, true},
        {"and moves on", bottom - 60, false, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        for (ChartCanvasV3* c : {chart.get(), twin.get()})
            c->layers().get<ChartGexData>().setLevels(levels(s.plateY));
        const uint64_t before = table.redraws(), placed = table.placements();
        QMetaObject::invokeMethod(chart.get(), "onFrameTick", Qt::DirectConnection);
        QCoreApplication::sendPostedEvents(chart.get(), QEvent::UpdateRequest);
        ASSERT_TRUE(waitUntil([&] { return !chart->framePacing().isRangeAnimating(); }));
        EXPECT_EQ(table.placements() > placed, s.place)
            << "the table's place was " << (s.place ? "not" : "") << " worked out anew";
        EXPECT_EQ(table.redraws() > before, s.redraw)
            << "the table " << (s.redraw ? "was not" : "was") << " drawn anew, at "
            << chart->studies().trendPanelRect().y() << " (first at " << box.y() << ")";
        expectTheFrameIsTheTwinDrawnWhole(*chart, *twin, window());
    }
}

// A print beyond the range eases the shown range towards the new fit frame by frame, every bar,
// gamma level, strike of the gamma ladder and price label moving with it (a strike coming into
// view changes the ladder's caption), while the Trend Architect table stays in its corner
// clear of the gamma plates. Every easing frame the window shows is what a twin chart that eased
// the same way draws whole, with its table placed from nothing, with the pointer away and with
// it resting in the plot; the plates moving elsewhere leave the table where it landed without
// working its place out again, and the session's shading is not worked out again for bars that
// stay in view.
TEST_F(ChartCanvasV3Test, EveryFrameOfAnEasingRangeIsTheChartDrawnWhole) {
    auto chart = loadedChart(400, QSize(360, 620));
    auto twin = loadedChart(400, QSize(360, 620));
    ASSERT_TRUE(settleEasingTwins(*chart, *twin, true, true)) << "the table is drawn";
    const TrendTableLayer& table = chart->layers().get<TrendTableLayer>();
    const ChartGridLayer& grid = chart->layers().get<ChartGridLayer>();
    const QRectF box = chart->studies().trendPanelRect();
    const CoordinateMapper m = chart->view().priceMapper();
    const double lo = chart->view().layout().shownPriceLo, hi = chart->view().layout().shownPriceHi;
    const float bottom = chart->view().layout().plotTop + chart->view().layout().plotHeight;
    // Walls beyond the range on either side (edge markers) and two levels in view low in the
    // plot, whose plates move with every range shown.
    QList<RavozivGexLevel> levels;
    for (int i = 0; i < 4; ++i) {
        levels.append(RavozivGexLevel{std::round(hi) + 10 + 7 * i, QStringLiteral("CALL WALL"), 0});
        levels.append(RavozivGexLevel{std::round(lo) - 10 - 7 * i, QStringLiteral("PUT WALL"), 1});
    }
    levels.append(RavozivGexLevel{std::round(m.yToPrice(bottom - 60) * 4) / 4, QStringLiteral("ZERO GAMMA"), 2});
    levels.append(RavozivGexLevel{std::round(m.yToPrice(bottom - 140) * 4) / 4, QStringLiteral("HVL"), 3});
    // The gamma ladder's strikes in view and beyond it, which the lane's caption counts: the
    // range easing up takes the nearest above into view.
    QList<GexStrike> strikes;
    for (int i = -6; i <= 6; ++i)
        strikes.append(GexStrike{.strike = std::round((lo + hi) / 2) + 5 * i, .netGex = 1e9 * (i % 3 + 1)});
    strikes.append(GexStrike{.strike = std::round(hi) + 1, .netGex = 2e9});
    strikes.append(GexStrike{.strike = std::round(hi) + 30, .netGex = 3e9});
    for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
        c->layers().get<ChartGexData>().setLevels(levels);
        c->layers().get<ChartGexData>().setStrikes(strikes);
    }
    const auto window = [&] { return windowPicture(*chart); };
    const auto frame = [&] { runFrame(*chart); };
    // The twin drawn whole at the range the chart shows: it takes as many steps as the chart's
    // frames took, each drawn with nothing of its table or its shading kept.
    const auto twinAtChartsRange = [&] {
        const StrokedDashRows stroked;
        QImage whole;
        for (int n = 0; n < 4; ++n) {
            twin->layers().get<TrendTableLayer>().dropCache();
            twin->layers().get<ChartGridLayer>().dropCache();
            whole = twin->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
            if (twin->view().layout().shownPriceLo == chart->view().layout().shownPriceLo &&
                twin->view().layout().shownPriceHi == chart->view().layout().shownPriceHi)
                break;
        }
        return whole;
    };
    frame();
    ASSERT_TRUE(waitUntil([&] { return !chart->framePacing().isRangeAnimating(); }));
    const QByteArray caption = chart->overlays().gammaLadder().laneCaption();
    const struct {
        const char* what;
        double above; // points above the forming bar's high
        QPoint pointer;
    } eases[] = {
        {"the pointer away", 1.5, QPoint(-1, -1)},
        {"the pointer resting in the plot", 1.5, QPoint(200, int(bottom) - 100)},
        {"the pointer on a level's line", 1.25, QPoint(150, int(m.priceToY(levels.last().price)))},
    };
    for (const auto& e : eases) {
        SCOPED_TRACE(e.what);
        for (ChartCanvasV3* c : {chart.get(), twin.get()})
            c->view().setPointerForTest(e.pointer.x(), e.pointer.y());
        chart->framePacing().askCursorFrame();
        frame();
        twinAtChartsRange();
        const double price = chart->series().liveBar().formingBar().realHigh + e.above;
        for (ChartCanvasV3* c : {chart.get(), twin.get()})
            c->setLastTrades({TradeTick{QStringLiteral("ES"), price, 1, true, 0}});
        // The print's own frame may lay the table out anew for the figures it moved.
        uint64_t placed = table.placements(), sorted = grid.shadingWorkedOut(), worded = gexEdgeMarkerPieces().worded,
                 plates = gexEdgeMarkerPieces().plates;
        SparseImageCounts layerQuads = sparseImageCounts();
        int eased = 0;
        for (int f = 0; f < 120 && (eased == 0 || chart->framePacing().isRangeAnimating()); ++f) {
            const uint64_t laid = chartTextPieces().laid;
            frame();
            if (!chart->framePacing().isRangeAnimating())
                break;
            // What stays in place while the range eases (the header's readout, the time labels)
            // is laid from its pieces from the frame after its first on; the header's line comes
            // with the chrome's part that stays put, which is laid whole, its texts not drawn.
            if (eased >= 2)
                EXPECT_GE(chartTextPieces().laid - laid,
                          uint64_t(chart->overlays().liveReadoutLayer().timeLabelSpans().size()) + 1)
                    << "easing frame " << eased + 1 << ": texts that stayed in place were drawn as glyphs";
            if (++eased == 1) {
                layerQuads = sparseImageCounts();
                placed = table.placements();
                sorted = grid.shadingWorkedOut();
                worded = gexEdgeMarkerPieces().worded;
                plates = gexEdgeMarkerPieces().plates;
            }
            const QImage whole = twinAtChartsRange();
            ASSERT_EQ(twin->view().layout().shownPriceHi, chart->view().layout().shownPriceHi);
            const QImage shown = window();
            EXPECT_EQ(differingPixels(shown, whole, shown.rect()), 0) << "easing frame " << eased;
        }
        EXPECT_GT(eased, 3) << "the range eased over frames";
        EXPECT_EQ(chart->studies().trendPanelRect(), box) << "the table stayed in its corner";
        EXPECT_EQ(table.placements(), placed) << "the table's place was worked out again while only the plates moved";
        EXPECT_EQ(grid.shadingWorkedOut(), sorted) << "the bars in view were sorted into the session's hours again";
        EXPECT_EQ(gexEdgeMarkerPieces().worded, worded) << "the edge markers' texts were written again";
        EXPECT_EQ(gexEdgeMarkerPieces().plates, plates) << "an edge marker's plate was filled rather than laid";
        // The stretched layer's rows are composed once over the plot's ground and copied where
        // the ground lies beneath them again; only the rows of the grid's rules blend afresh.
        const uint64_t composed = sparseImageCounts().composedQuads - layerQuads.composedQuads,
                       blended = sparseImageCounts().blendedQuads - layerQuads.blendedQuads;
        EXPECT_GT(composed, 8 * blended) << "the stretched layer was blended over the ground it was composed on";
    }
    EXPECT_NE(chart->overlays().gammaLadder().laneCaption(), caption) << "a strike came into view";
}

// The chart of the default desk, at the size it opens at, with the book's heat behind its bars,
// its gamma levels, the gamma ladder's lane with its caption and the trend table, eases its range
// after a print near its top: every frame the window shows is the twin drawn whole at the same
// range, and what stays in place while the range eases is laid from its pieces from the third
// frame on: the header's readout, the time labels, the ladder's caption over the grid's rules,
// which are placed by time and stay where they are, and the words of the level's plate, which
// moves by whole rows on its own ground.
TEST_F(ChartCanvasV3Test, EveryEasingFrameOfTheDesksChartWithItsHeatAndGammaIsTheChartDrawnWhole) {
    auto chart = loadedChart(400, QSize(260, 322));
    auto twin = loadedChart(400, QSize(260, 322));
    ASSERT_TRUE(settleEasingTwins(*chart, *twin, true, true));
    const double lo = chart->view().layout().shownPriceLo, hi = chart->view().layout().shownPriceHi;
    const double high = chart->series().liveBar().formingBar().realHigh;
    // The walls beyond the range (edge markers), one level in view, and the ladder's strikes
    // about the price with one above the range.
    QList<RavozivGexLevel> levels;
    for (int i = 0; i < 2; ++i) {
        levels.append(RavozivGexLevel{std::round(hi) + 10 + 7 * i, QStringLiteral("CALL WALL"), 0});
        levels.append(RavozivGexLevel{std::round(lo) - 10 - 7 * i, QStringLiteral("PUT WALL"), 1});
    }
    levels.append(RavozivGexLevel{std::round((lo + hi) / 2 * 4) / 4, QStringLiteral("ZERO GAMMA"), 2});
    QList<GexStrike> strikes;
    for (int i = -4; i <= 4; ++i)
        strikes.append(GexStrike{.strike = std::round((lo + hi) / 2) + 5 * i, .netGex = 1e9 * (i % 3 + 1)});
    strikes.append(GexStrike{.strike = std::round(hi) + 20, .netGex = 3e9});
    // The book as the desk's feed hands it over, a few times a second: resting sizes on both
    // sides of the price, one shelf large, which the heat draws as bands.
    const auto book = [&](int step) {
        auto b = std::make_shared<DepthBook>();
        for (int i = 1; i <= 10; ++i) {
            b->bids.append({high - 0.25 * i, uint32_t(i == 4 ? 900 : 20 + step)});
            b->asks.append({high + 0.25 * i, uint32_t(i == 6 ? 700 : 15 + step)});
        }
        return std::shared_ptr<const DepthBook>(b);
    };
    for (int step = 0; step < 3; ++step)
        for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
            c->series().setNowForTest(kNowMs + 400 * step);
            c->layers().get<DepthHeatLayer>().ingestDepthBook(c->symbol(), book(step));
        }
    for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
        c->layers().get<ChartGexData>().setLevels(levels);
        c->layers().get<ChartGexData>().setStrikes(strikes);
    }
    const auto window = [&] { return windowPicture(*chart); };
    const auto frame = [&] { runFrame(*chart); };
    // The twin drawn whole from nothing kept, after as many steps of its range as the chart took.
    const auto twinAtChartsRange = [&] {
        const StrokedDashRows stroked;
        QImage whole;
        for (int n = 0; n < 4; ++n) {
            twin->layers().get<TrendTableLayer>().dropCache();
            twin->layers().get<ChartGridLayer>().dropCache();
            twin->layers().get<DepthHeatLayer>().dropCache();
            twin->frameCaches().dropChromeImage();
            dropGexEdgeMarkerPieces();
            whole = twin->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
            if (twin->view().layout().shownPriceLo == chart->view().layout().shownPriceLo &&
                twin->view().layout().shownPriceHi == chart->view().layout().shownPriceHi)
                break;
        }
        return whole;
    };
    frame();
    ASSERT_TRUE(waitUntil([&] { return !chart->framePacing().isRangeAnimating(); }));
    twinAtChartsRange();
    ASSERT_FALSE(chart->overlays().gammaLadder().laneCaption().isEmpty()) << "the ladder's lane has its caption";
    ASSERT_TRUE(chart->layers().get<DepthHeatLayer>().latestDepthBook()) << "the book came";
    const double price = high + 1.5;
    for (ChartCanvasV3* c : {chart.get(), twin.get()})
        c->setLastTrades({TradeTick{QStringLiteral("ES"), price, 1, true, 0}});
    const GammaLadderLayer& ladder = chart->overlays().gammaLadder();
    const QByteArray caption = ladder.laneCaption();
    const uint64_t measured = ladder.captionsMeasured();
    const GexLevelsLayer& gex = chart->layers().get<GexLevelsLayer>();
    int eased = 0, later = 0;
    uint64_t captionDrawn = 0, platesDrawn = 0; // as glyphs, from the third easing frame on
    for (int f = 0; f < 120 && (eased == 0 || chart->framePacing().isRangeAnimating()); ++f) {
        const uint64_t laid = chartTextPieces().laid, captionGlyphs = ladder.captionGlyphDraws(),
                       plateGlyphs = gex.plateGlyphDraws();
        frame();
        if (!chart->framePacing().isRangeAnimating())
            break;
        if (++eased >= 3) {
            EXPECT_GE(chartTextPieces().laid - laid,
                      uint64_t(chart->overlays().liveReadoutLayer().timeLabelSpans().size()) + 2)
                << "easing frame " << eased << ": texts that stayed in place were drawn as glyphs";
            // A grid's rule at a price passes through the caption now and then as the range
            // eases; on the other frames the same pixels lie beneath it as on the frame before.
            ++later;
            captionDrawn += ladder.captionGlyphDraws() - captionGlyphs;
            platesDrawn += gex.plateGlyphDraws() - plateGlyphs;
        }
        const QImage whole = twinAtChartsRange();
        ASSERT_EQ(twin->view().layout().shownPriceHi, chart->view().layout().shownPriceHi);
        const QImage shown = window();
        EXPECT_EQ(differingPixels(shown, whole, shown.rect()), 0) << "easing frame " << eased;
    }
    EXPECT_GT(eased, 3) << "the range eased over frames";
    EXPECT_EQ(ladder.laneCaption(), caption) << "the caption's words held while the range eased";
    EXPECT_EQ(ladder.captionsMeasured(), measured) << "the caption's words, which held, were measured again";
    EXPECT_LT(2 * captionDrawn, uint64_t(later)) << "the ladder's caption was drawn as glyphs on most frames";
    // The level in view moves with the range, its plate at a whole row each frame on its own
    // ground: its words are laid from the piece they made at an earlier place.
    EXPECT_LT(2 * platesDrawn, uint64_t(later)) << "the level's plate was written as glyphs on most frames";
    // Prints at the prices shown then compose their frames, tails over the kept base among them,
    // which record where they draw: they bring the caption's pixels back where what lies over it
    // was drawn again (the markers at the plot's top) and draw it there once more, from its
    // piece on the same pixels as before.
    const double low = chart->series().liveBar().formingBar().realLow;
    const double mid = std::round((low + price) / 2 * 4) / 4;
    const uint64_t glyphsBefore = ladder.captionGlyphDraws(), platesBefore = gex.plateGlyphDraws();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const double at = mid + 0.25 * (i % 3);
        chart->framePacing().askCursorFrame();
        for (ChartCanvasV3* c : {chart.get(), twin.get()})
            c->setLastTrades({TradeTick{QStringLiteral("ES"), at, 1, i % 2 == 0, 0}});
        frame();
        ASSERT_TRUE(waitUntil([&] { return !chart->framePacing().isRangeAnimating(); }));
        ASSERT_TRUE(waitUntil([&] {
            twin->scene().renderSceneToImage();
            return !twin->framePacing().isRangeAnimating();
        }));
        const QImage shown = window();
        EXPECT_EQ(differingPixels(shown, chart->surface().pixels().convertToFormat(QImage::Format_RGB32), shown.rect()), 0)
            << "the window shows the frame composed";
        EXPECT_EQ(differingPixels(shown, twinAtChartsRange(), shown.rect()), 0) << "the frame is the chart drawn whole";
    }
    EXPECT_LE(ladder.captionGlyphDraws() - glyphsBefore, 1u) << "the caption was drawn as glyphs in the prints' frames";
    // The level's plate lies where it lay, on its own ground: a tail that draws it again lays its
    // words from their piece as a frame composed whole does.
    EXPECT_LE(gex.plateGlyphDraws() - platesBefore, 1u) << "the level's plate was written as glyphs in the prints' frames";
}

// A chart wide enough for its toolbar eases its range after prints beyond it: every frame the
// window shows (the toolbar's outlined boxes laid from their pieces, the axis prices moving by
// fractions of a pixel) is what a twin that eased alike draws whole.
TEST_F(ChartCanvasV3Test, EveryEasingFrameOfAChartWithItsToolbarIsTheChartDrawnWhole) {
    auto chart = loadedChart(400, QSize(760, 520));
    auto twin = loadedChart(400, QSize(760, 520));
    ASSERT_TRUE(settleEasingTwins(*chart, *twin, false, false));
    const auto window = [&] { return windowPicture(*chart); };
    const auto frame = [&] { runFrame(*chart); };
    const auto twinAtChartsRange = [&] {
        const StrokedDashRows stroked;
        QImage whole;
        for (int n = 0; n < 4; ++n) {
            whole = twin->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
            if (twin->view().layout().shownPriceLo == chart->view().layout().shownPriceLo &&
                twin->view().layout().shownPriceHi == chart->view().layout().shownPriceHi)
                break;
        }
        return whole;
    };
    frame();
    twinAtChartsRange();
    const uint64_t laid = chartTextPieces().laid;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const double price = chart->view().layout().shownPriceHi + 1.5 + round;
        for (ChartCanvasV3* c : {chart.get(), twin.get()})
            c->setLastTrades({TradeTick{QStringLiteral("ES"), price, 1, true, 0}});
        int eased = 0;
        for (int f = 0; f < 120 && (eased == 0 || chart->framePacing().isRangeAnimating()); ++f) {
            frame();
            if (!chart->framePacing().isRangeAnimating())
                break;
            ++eased;
            const QImage whole = twinAtChartsRange();
            ASSERT_EQ(twin->view().layout().shownPriceHi, chart->view().layout().shownPriceHi);
            const QImage shown = window();
            EXPECT_EQ(differingPixels(shown, whole, shown.rect()), 0) << "easing frame " << eased;
        }
        EXPECT_GT(eased, 3) << "the range eased over frames";
        // Both rest at the new fit before the next print.
        ASSERT_TRUE(waitUntil([&] {
            twin->scene().renderSceneToImage();
            return !twin->framePacing().isRangeAnimating();
        }));
        ASSERT_EQ(twin->view().layout().shownPriceHi, chart->view().layout().shownPriceHi);
    }
    EXPECT_GT(chartTextPieces().laid, laid) << "the frames laid what they kept";
}

// While the range eases, the chrome's toolbar strip, header and focus are laid from what was
// drawn of them a frame before, and the axis labels alone are drawn again. What that part shows
// changes with the trader's switches: a chart type picked on the strip, a link group, the focus,
// the strip locked. Each switch made between easing frames shows on the next frame as on a twin
// switched alike and drawn whole, and the strip's controls and the header's places are where the
// twin has them, so a press goes to the control under it.
TEST_F(ChartCanvasV3Test, ASwitchTheChromeShowsMadeWhileTheRangeEasesShowsOnTheNextFrame) {
    struct Case {
        const char* name;
        std::function<void(ChartCanvasV3&)> change;
    };
    const auto pressOnType = [](ChartCanvasV3& c, int type) {
        const ChartDrawingTools::ToolbarEdges& e = c.drawings().toolbarEdges();
        ASSERT_GT(e.typeR[type], e.typeL[type]) << "the strip lays out the chart types";
        EXPECT_TRUE(c.drawings().toolbarPress(QPoint(int((e.typeL[type] + e.typeR[type]) / 2), 35)));
    };
    const Case cases[] = {
        {"the line picked on the strip",
         [&](ChartCanvasV3& c) {
             pressOnType(c, 1);
             EXPECT_EQ(c.series().chartType(), ChartType::Line);
         }},
        {"a link group", [](ChartCanvasV3& c) { c.setChartLinkGroup(3); }},
        {"the focus", [](ChartCanvasV3& c) { c.setActive(true); }},
        {"the strip locked", [](ChartCanvasV3& c) { c.setChromeLocked(true); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto chart = loadedChart(400, QSize(760, 520));
        auto twin = loadedChart(400, QSize(760, 520));
        ASSERT_TRUE(settleEasingTwins(*chart, *twin, false, false));
        const auto window = [&] { return windowPicture(*chart); };
        const auto frame = [&] { runFrame(*chart); };
        const auto twinAtChartsRange = [&] {
            const StrokedDashRows stroked;
            QImage whole;
            for (int n = 0; n < 4; ++n) {
                whole = twin->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
                if (twin->view().layout().shownPriceLo == chart->view().layout().shownPriceLo &&
                    twin->view().layout().shownPriceHi == chart->view().layout().shownPriceHi)
                    break;
            }
            return whole;
        };
        const double price = chart->view().layout().shownPriceHi + 2.5;
        for (ChartCanvasV3* c : {chart.get(), twin.get()})
            c->setLastTrades({TradeTick{QStringLiteral("ES"), price, 1, true, 0}});
        // Three easing frames: the strip drawn, then laid from what was drawn.
        for (int f = 0; f < 3; ++f) {
            frame();
            ASSERT_TRUE(chart->framePacing().isRangeAnimating()) << "frame " << f;
            const QImage whole = twinAtChartsRange();
            const QImage shown = window();
            ASSERT_EQ(differingPixels(shown, whole, shown.rect()), 0) << "easing frame " << f;
        }
        k.change(*chart);
        k.change(*twin);
        for (int f = 0; f < 3; ++f) {
            SCOPED_TRACE(f);
            frame();
            const QImage whole = twinAtChartsRange();
            ASSERT_EQ(twin->view().layout().shownPriceHi, chart->view().layout().shownPriceHi);
            const QImage shown = window();
            EXPECT_EQ(differingPixels(shown, whole, shown.rect()), 0) << "frame after the switch";
            const ChartDrawingTools::ToolbarEdges &a = chart->drawings().toolbarEdges(),
                                                  &b = twin->drawings().toolbarEdges();
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(a.typeL[i], b.typeL[i]) << "type " << i;
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(a.tfR[i], b.tfR[i]) << "timeframe " << i;
            for (int i = 0; i < 14; ++i)
                EXPECT_EQ(a.toolL[i], b.toolL[i]) << "tool " << i;
            EXPECT_EQ(a.studiesL, b.studiesL);
            EXPECT_EQ(chart->scene().symbolHitRect(), twin->scene().symbolHitRect());
            EXPECT_EQ(chart->scene().headerRightEdge(), twin->scene().headerRightEdge());
            EXPECT_EQ(chart->scene().hintLeftEdge(), twin->scene().hintLeftEdge());
        }
        // A press on the strip between easing frames finds the control under it.
        if (!chart->isChromeLocked()) {
            pressOnType(*chart, 2);
            EXPECT_EQ(chart->series().chartType(), ChartType::Area);
        }
    }
}

// The hours outside the regular session are shaded under the bars that fall in them. The bars
// in view are sorted into the session's hours once for the bars shown: a pan that brings other
// bars into view sorts them again, and the shading follows them, as a twin panned alike draws it
// whole with nothing of its shading kept; a frame composed whole over the same bars sorts nothing.
TEST_F(ChartCanvasV3Test, TheSessionShadingFollowsThePannedBarsAndIsSortedOnlyForOtherBars) {
    auto chart = loadedChart(400, QSize(520, 420));
    auto twin = loadedChart(400, QSize(520, 420));
    // The newest 120 bars at a slot the trader set, which a pan moves; the session opened 30
    // bars before the newest.
    for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
        Viewport& vp = c->view().viewportToMove();
        vp.barWidth = 3;
        vp.visibleBars = 120;
        vp.setFirstClamped(280, c->series().barCountForTest());
    }
    chart->show();
    ASSERT_TRUE(waitUntil([&] { return chart->windowHandle() && chart->windowHandle()->isExposed(); }));
    ASSERT_TRUE(waitUntil([&] {
        chart->repaint();
        return chart->frameCaches().hasLayerImage() && !chart->framePacing().isRangeAnimating();
    }));
    const ChartGridLayer& grid = chart->layers().get<ChartGridLayer>();
    const auto window = [&] {
        return chart->screen()->grabWindow(chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const struct {
        const char* what;
        double bars; // panned by, negative into the past
        bool active; // the chart is the active one, whose frame is composed whole on a switch
        bool sorted; // the bars in view are sorted into the session's hours anew
    } pans[] = {
        {"the chart made active, the session's open in view", 0, true, false},
        {"back half an hour", -30, true, true},
        {"back an hour more", -60, true, true},
        {"the same bars, the chart no longer active", 0, false, false},
        {"forward past the open", 75, false, true},
    };
    for (const auto& p : pans) {
        SCOPED_TRACE(p.what);
        for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
            c->setActive(p.active);
            c->view().viewportToMove().panByBars(p.bars, c->series().barCountForTest());
        }
        const uint64_t sorted = grid.shadingWorkedOut();
        chart->markDirty();
        QMetaObject::invokeMethod(chart.get(), "onFrameTick", Qt::DirectConnection);
        QCoreApplication::sendPostedEvents(chart.get(), QEvent::UpdateRequest);
        ASSERT_TRUE(waitUntil([&] {
            chart->repaint();
            return !chart->framePacing().isRangeAnimating();
        }));
        EXPECT_EQ(grid.shadingWorkedOut() > sorted, p.sorted);
        ASSERT_TRUE(waitUntil([&] {
            twin->scene().renderSceneToImage();
            return !twin->framePacing().isRangeAnimating();
        }));
        const QImage shown = window();
        twin->frameCaches().dropChromeImage();
        twin->layers().get<ChartGridLayer>().dropCache();
        const QImage straight = twin->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
        const QImage fromImage = twin->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(
            std::min(differingPixels(shown, straight, shown.rect()), differingPixels(shown, fromImage, shown.rect())),
            0)
            << "the frame is the chart drawn whole";
    }
}

// The legends show figures: a print that moves none of them leaves their drawing as it was, and
// one that moves a figure draws them again. Each live frame on screen is the scene drawn whole by
// a twin whose legends keep nothing. Text drawn again at the same place can come out a few levels
// apart on its glyphs' edges, so the frames are compared by what shows: a figure left stale puts
// whole glyphs in the wrong place.
TEST_F(ChartCanvasV3Test, TheLegendsAreDrawnAgainOnlyWhenAFigureTheyShowChanges) {
    auto chart = loadedChart(400);
    auto twin = loadedChart(400);
    for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
        c->studies().addStudy(QStringLiteral("trendarchitect"));
        c->studies().addStudy(QStringLiteral("sma"));
        c->studies().addStudy(QStringLiteral("rsi"));
        c->show();
        ASSERT_TRUE(waitUntil([&] { return c->windowHandle() && c->windowHandle()->isExposed(); }));
        ASSERT_TRUE(waitUntil([&] {
            c->repaint();
            return !c->studies().trendPanelRect().isEmpty() && c->studies().studyPanes().size() == 1;
        }));
    }
    const double low = chart->series().liveBar().formingBar().realLow;
    const float L = chart->view().layout().plotLeft, T = chart->view().layout().plotTop;
    const QPoint overOldBar(int(L + 120), int(T + 200));
    const auto window = [&] {
        return chart->screen()->grabWindow(chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    struct Step {
        const char* what;
        double price;   // ticks above the forming bar's low
        QPoint pointer; // (-1, -1): away
        bool drawn;     // the legends are drawn anew
    };
    const Step steps[] = {
        {"a print that moves the newest averages", 2, {-1, -1}, true},
        {"another print at that price", 2, {-1, -1}, false},
        {"a print four ticks higher", 6, {-1, -1}, true},
        {"the crosshair over an older bar", 6, overOldBar, true},
        {"a print under the still crosshair", 1, overOldBar, false},
        {"another print there", 7, overOldBar, false},
        {"the pointer leaves: the newest bar's figures", 7, {-1, -1}, true},
        {"a print back at the low", 0, {-1, -1}, true},
        {"and at the low again", 0, {-1, -1}, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const uint64_t misses = chart->studies().legendCacheMisses();
        for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
            c->view().setPointerForTest(s.pointer.x(), s.pointer.y());
            c->setLastTrades({TradeTick{QStringLiteral("ES"), low + 0.25 * s.price, 1, true, 0}});
        }
        QMetaObject::invokeMethod(chart.get(), "onFrameTick", Qt::DirectConnection);
        QCoreApplication::sendPostedEvents(chart.get(), QEvent::UpdateRequest);
        EXPECT_EQ(chart->studies().legendCacheMisses() > misses, s.drawn);
        const QImage shown = window();
        twin->layers().get<StudyLegendLayer>().dropCache();
        const QImage whole = twin->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(visiblyDifferingPixels(shown, whole, whole.rect()), 0) << "the frame is the scene drawn whole";
    }
}

// A print past the shown range makes the range settle towards the new fit over a few frames.
// Those frames show the layer's raster stretched from the range it was drawn at, not a replay of
// its recording: the bars stand where a chart drawn over the same range puts them. Once the range
// rests, the next print's frame is the chart drawn whole, as a twin that took the same prints
// draws it (the frame that first shows a range draws the chrome straight, the ones after it lay
// its kept image, whose text edges come out a few levels apart).
TEST_F(ChartCanvasV3Test, ASettlingRangeStretchesTheLayersRasterAndRestsOnTheChartDrawnWhole) {
    auto chart = loadedChart(160);
    auto twin = loadedChart(160);
    auto still = loadedChart(160); // drawn over the range the chart shows, without settling
    chart->show();
    ASSERT_TRUE(waitUntil([&] { return chart->windowHandle() && chart->windowHandle()->isExposed(); }));
    ASSERT_TRUE(waitUntil([&] {
        chart->repaint();
        return chart->frameCaches().hasLayerImage() && !chart->framePacing().isRangeAnimating();
    }));
    const ChartTheme& theme = chart->chartTheme();
    const ChartPictureLayer& layer = chart->layers().get<ChartPictureLayer>();
    const auto window = [&] { return windowPicture(*chart); };
    const auto frame = [&] { runFrame(*chart); };
    const auto print = [&](double price) {
        for (ChartCanvasV3* c : {chart.get(), twin.get(), still.get()})
            c->setLastTrades({TradeTick{QStringLiteral("ES"), price, 1, true, 0}});
    };
    const float slot = chart->view().layout().plotWidth / float(chart->view().layout().viewport.visibleBars);
    // An older bar, which no print moves: only the range moves it.
    const int barX =
        int(chart->view().layout().plotLeft + (140 - double(chart->view().layout().viewport.first) + 0.5) * slot);
    const struct {
        const char* what;
        double above; // points above the forming bar's high
        int pointerY; // below the plot's top, where the pointer comes after
    } moves[] = {{"a print well above the range", 20, 150}, {"a print just above it", 1.5, 220}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.what);
        const double high = chart->series().liveBar().formingBar().realHigh;
        print(high + move.above);
        int eased = 0;
        ASSERT_TRUE(waitUntil([&] {
            frame();
            if (!chart->framePacing().isRangeAnimating())
                return true;
            ++eased;
            EXPECT_TRUE(layer.inputs().useImage) << "a settling frame draws the layer's raster";
            lockRange(*still, chart->view().layout().shownPriceLo, chart->view().layout().shownPriceHi);
            const QImage drawn = still->scene().renderSceneToImage();
            const int top = topCandleRow(drawn, barX - 1, barX + 1, theme);
            EXPECT_GE(top, 0);
            EXPECT_NEAR(topCandleRow(window(), barX - 1, barX + 1, theme), top, 1)
                << "the bar stands where the range shown puts it";
            return false;
        }));
        EXPECT_GT(eased, 0) << "the range settled over frames";
        // The pointer comes over the plot.
        const ChartView::Layout& plot = chart->view().layout();
        for (ChartCanvasV3* c : {chart.get(), twin.get()})
            c->view().setPointerForTest(int(plot.plotLeft + 200), int(plot.plotTop) + move.pointerY);
        chart->markDirty();
        frame();
        ASSERT_TRUE(waitUntil([&] {
            twin->scene().renderSceneToImage();
            return !twin->framePacing().isRangeAnimating();
        }));
        const QImage whole = twin->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(differingPixels(window(), whole, whole.rect()), 0) << "the range at rest is the chart drawn whole";
    }
}

// A history answer while prints come in: the stored bars, the newest as the prints have made it,
// and, in a later answer, an older bar revised as well. The first shows nothing new, and its
// frame is drawn over the kept base; the second moves a bar, and the base is composed again.
// Once the range rests, the frame on screen is the scene a twin that showed the same prints and
// answers draws whole (with the pointer moved, so that the chrome is laid from its kept image as
// the twin lays it: the frame that first shows a chrome draws it straight, and its text edges
// come out a few levels apart).
TEST_F(ChartCanvasV3Test, AHistoryAnswerRecomposesTheBaseOnlyWhenItChangesABarShown) {
    auto chart = loadedChart(400);
    auto twin = loadedChart(400);
    chart->show();
    ASSERT_TRUE(waitUntil([&] { return chart->windowHandle() && chart->windowHandle()->isExposed(); }));
    const auto window = [&] { return windowPicture(*chart); };
    const auto frame = [&] { runFrame(*chart); };
    const auto settle = [&] {
        return waitUntil([&] {
            frame();
            twin->scene().renderSceneToImage();
            return !chart->framePacing().isRangeAnimating() && !twin->framePacing().isRangeAnimating();
        });
    };
    const ChartLiveBar::FormingBar seed = chart->series().liveBar().formingBar();
    const double mid = std::round((seed.realLow + seed.realHigh) * 2) / 4;
    // The answer a poll brings: the stored bars with the newest as the chart's prints made it.
    const auto answer = [&](int revisedBack) {
        QJsonObject root = QJsonDocument::fromJson(wavePayload(400, kLastStartSec)).object();
        QJsonArray bars = root.value("ohlc").toArray();
        const ChartLiveBar::FormingBar& f = chart->series().liveBar().formingBar();
        QJsonObject last = bars.last().toObject();
        last["open"] = f.realOpen;
        last["high"] = f.realHigh;
        last["low"] = f.realLow;
        last["close"] = f.realClose;
        last["volume"] = f.volume;
        last["buy_volume"] = f.buyVolume;
        last["sell_volume"] = f.sellVolume;
        bars[bars.size() - 1] = last;
        if (revisedBack > 0) {
            QJsonObject older = bars[bars.size() - 1 - revisedBack].toObject();
            older["high"] = older.value("high").toDouble() + 1.5;
            bars[bars.size() - 1 - revisedBack] = older;
        }
        root["ohlc"] = bars;
        return QJsonDocument(root).toJson(QJsonDocument::Compact);
    };
    const struct {
        const char* what;
        double price;    // the print before the answer
        int revisedBack; // bars before the newest that the answer revises; 0: none
        bool recomposed; // the answer's frame composes the base again
        int pointerY;    // below the plot's top, where the pointer comes after
    } answers[] = {
        {"the newest bar as the prints made it", mid, 0, false, 120},
        {"another print, then its answer", mid + 0.25, 0, false, 160},
        {"an older bar revised", mid, 3, true, 200},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.what);
        for (ChartCanvasV3* c : {chart.get(), twin.get()})
            c->setLastTrades({TradeTick{QStringLiteral("ES"), a.price, 1, true, 0}});
        ASSERT_TRUE(settle());
        frame();
        const uint64_t wholeFrames = chart->framePacing().perfStats().draws, base = chart->frameCaches().baseKey();
        const uint64_t built = chart->series().workspaceGeneration(), twinBuilt = twin->series().workspaceGeneration();
        ASSERT_TRUE(SnapshotStore::instance().ingestChartJson("ES", "1m", answer(a.revisedBack)));
        ASSERT_TRUE(waitUntil([&] {
            return chart->series().workspaceGeneration() != built &&
                   twin->series().workspaceGeneration() != twinBuilt && !chart->series().isBuilding() &&
                   !twin->series().isBuilding();
        }));
        frame();
        EXPECT_EQ(chart->frameCaches().baseKey() != base, a.recomposed);
        ASSERT_TRUE(settle());
        const ChartView::Layout& plot = chart->view().layout();
        for (ChartCanvasV3* c : {chart.get(), twin.get()})
            c->view().setPointerForTest(int(plot.plotLeft + 150), int(plot.plotTop) + a.pointerY);
        chart->markDirty();
        frame();
        EXPECT_EQ(chart->framePacing().perfStats().draws > wholeFrames, a.recomposed)
            << "the frames since the answer were drawn over the kept base";
        const QImage whole = twin->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(differingPixels(window(), whole, whole.rect()), 0) << "the frame is the scene drawn whole";
    }
}

// The paint after the tick's composition shows that frame. Prints that came in between are the
// next tick's (composing them here drew a second frame within the interval and showed only
// the part of it where the first changed); anything else that changed the frame is drawn now.
TEST_F(ChartCanvasV3Test, ThePaintAfterTheTickShowsItsFrameAndLeavesLaterPrintsToTheNextTick) {
    auto chart = loadedChart(160);
    chart->view().setPointerForTest(420, 240);
    chart->show();
    ASSERT_TRUE(waitUntil([&] { return chart->windowHandle() && chart->windowHandle()->isExposed(); }));
    chart->repaint();
    const auto composes = [&] {
        const ChartFrameStats& s = chart->framePacing().perfStats();
        return s.chromeHit + s.chromeMiss;
    };
    const auto window = [&] {
        return chart->screen()->grabWindow(chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const double low = chart->series().liveBar().formingBar().realLow,
                 high = chart->series().liveBar().formingBar().realHigh;
    const double mid = std::round((low + high) * 2) / 4;
    struct Row {
        const char* what;
        std::function<void(ChartCanvasV3&)> change;
        bool drawnAtPaint;
    };
    // The chart made active redraws its chrome, which a frame of prints then lays as kept.
    const Row rows[] = {
        {"the chart made active", [](ChartCanvasV3& c) { c.setActive(true); }, true},
        {"a print", [&](ChartCanvasV3& c) { c.setLastTrade(QStringLiteral("ES"), low, 1, true); }, false},
        {"a batch of prints", [&](ChartCanvasV3& c) {
             c.setLastTrades({TradeTick{QStringLiteral("ES"), high, 1, true, 0}});
         }, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        chart->setLastTrades({TradeTick{QStringLiteral("ES"), mid, 1, true, 0}});
        QMetaObject::invokeMethod(chart.get(), "onFrameTick", Qt::DirectConnection);
        ASSERT_TRUE(chart->surface().composedAhead());
        r.change(*chart);
        // A batch that comes more than the print gap after the tick's frame (on a loaded
        // machine it may) gets a frame of its own at once; either way the paint shows the
        // frame composed last and composes nothing more for prints.
        const QImage composedAhead = chart->surface().pixels().convertToFormat(QImage::Format_RGB32);
        const uint64_t before = composes();
        chart->update();
        QCoreApplication::sendPostedEvents(chart.get(), QEvent::UpdateRequest);
        EXPECT_EQ(composes(), before + (r.drawnAtPaint ? 1 : 0));
        const QImage shown = window();
        if (!r.drawnAtPaint)
            EXPECT_EQ(differingPixels(shown, composedAhead, shown.rect()), 0) << "the paint shows the tick's frame";
        // The next tick draws what is left, and the window holds the frame as drawn afresh.
        QMetaObject::invokeMethod(chart.get(), "onFrameTick", Qt::DirectConnection);
        QCoreApplication::sendPostedEvents(chart.get(), QEvent::UpdateRequest);
        const QImage next = window();
        const QImage composed = chart->surface().pixels().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(differingPixels(next, composed, next.rect()), 0);
        chart->setActive(false);
    }
    const QImage fresh = chart->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(differingPixels(window(), fresh, fresh.rect()), 0);
}

TEST_F(ChartCanvasV3Test, BackgroundRasterMatchesSyncAndStaleOnesAreDiscarded) {
    auto chart = loadedChart(150);
    chart->scene().renderSceneToImage(); // records the layer and rasterises it on the GUI thread
    const sk_sp<SkImage> sync = chart->frameCaches().layerImage();
    ASSERT_TRUE(sync);
    ASSERT_TRUE(chart->frameCaches().asyncChartRasterEligible());

    chart->frameCaches().rasterChartLayerInBackground();
    ASSERT_TRUE(waitUntil([&] { return chart->frameCaches().adoptedImages() == 1; }));
    const sk_sp<SkImage> async = chart->frameCaches().layerImage();
    ASSERT_TRUE(async);
    EXPECT_EQ(differingPixels(sync->qimage(), async->qimage(), sync->qimage().rect()), 0);

    // A raster that lands after the view was scrolled is dropped, and so is the image.
    chart->frameCaches().rasterChartLayerInBackground();
    chart->view().viewportToMove().barWidth = 12;
    chart->view().viewportToMove().setFirstClamped(40, chart->series().barCountForTest());
    chart->view().computeGeometry();
    ASSERT_TRUE(waitUntil([&] { return !chart->frameCaches().backgroundRasterRunning(); }));
    EXPECT_EQ(chart->frameCaches().adoptedImages(), 1u);
    EXPECT_FALSE(bool(chart->frameCaches().layerImage()));
}

TEST_F(ChartCanvasV3Test, ChartDestroyedWhileItsRasterRuns) {
    auto chart = loadedChart(150);
    chart->scene().renderSceneToImage();
    chart->frameCaches().rasterChartLayerInBackground();
    chart.reset();
    QThreadPool::globalInstance()->waitForDone(3000);
    QCoreApplication::processEvents();
    SUCCEED();
}

TEST_F(ChartCanvasV3Test, HalfBarScrollLinesUpAtDeviceScaleTwo) {
    auto chart = loadedChart(400);
    Viewport& vp = chart->view().viewportToMove();
    vp.barWidth = 12;
    vp.visibleBars = 69;
    vp.setFirstClamped(10.5, chart->series().barCountForTest());
    chart->surface().takeScale(2.0f);
    const QImage viaImage = chart->scene().renderSceneToImage(2.0f);
    EXPECT_EQ(chart->view().layout().scrollShiftPx, -6);
    ASSERT_TRUE(bool(chart->frameCaches().layerImage()));
    // The same frame drawn from the picture (as during a drag) puts every candle in the same place.
    chart->navigation().setPanActive(true);
    const QImage viaPicture = chart->scene().renderSceneToImage(2.0f);
    const QRect plot(int(chart->view().layout().plotLeft * 2), int(chart->view().layout().plotTop * 2) + 4,
                     int(chart->view().layout().plotWidth * 2), int(chart->view().layout().plotHeight * 2) - 8);
    EXPECT_LT(differingPixels(viaImage, viaPicture, plot), plot.width() * plot.height() / 500);
}

// What a trader reads off a laid-out frame: the bars in view (the newest at the right edge, the
// scrolled-back window after a pan), a shown price range that holds every one of them, and a time
// mapper that puts each bar where its candle is drawn.
TEST_F(ChartCanvasV3Test, BarsInViewAndThePriceRangeThatHoldsThem) {
    auto chart = loadedChart(400);
    struct Case {
        const char* name;
        double scrollTo; // bars from the oldest; below 0 keeps the opening view
        uint64_t first, visible;
        bool newest;
    };
    const Case cases[] = {{"opening view", -1, 280, 120, true}, {"scrolled back", 37.5, 37, 60, false}};
    for (const Case& c : cases) {
        if (c.scrollTo >= 0) {
            Viewport& vp = chart->view().viewportToMove();
            vp.barWidth = 12;
            vp.visibleBars = 60;
            vp.setFirstClamped(c.scrollTo, chart->series().barCountForTest());
        }
        // The shown range eases towards the fitted one over a few frames.
        ChartCanvasV3::PriceRange last{-1, -1};
        ASSERT_TRUE(waitUntil([&] {
            chart->scene().renderSceneToImage();
            const ChartCanvasV3::PriceRange now = chart->visiblePriceRange();
            const bool settled = now.lo == last.lo && now.hi == last.hi;
            last = now;
            return settled;
        })) << c.name;
        const ChartBarsView bars = chart->barsInView();
        EXPECT_EQ(bars.count, 400u) << c.name;
        EXPECT_EQ(bars.first, c.first) << c.name;
        EXPECT_EQ(bars.visible, c.visible) << c.name;
        EXPECT_EQ(bars.newestInView(), c.newest) << c.name;
        EXPECT_EQ(bars.timeMs(bars.end() - 1), (kLastStartSec - int64_t(400 - bars.end()) * 60) * 1000) << c.name;
        EXPECT_EQ(bars.barAt(bars.timeMs(bars.first) + 59999), int64_t(bars.first)) << c.name;
        const ChartCanvasV3::PriceRange range = chart->visiblePriceRange();
        for (uint64_t i = bars.first; i < bars.end(); ++i) {
            ASSERT_LT(bars.high(i), range.hi) << c.name << " bar " << i;
            ASSERT_GT(bars.low(i), range.lo) << c.name << " bar " << i;
        }
        // The time mapper puts a bar where the candles are drawn, and the pointer over it finds it.
        const ChartTimeMapper times = chart->view().timeMapper();
        const CoordinateMapper prices = chart->view().priceMapper();
        for (uint64_t i = bars.first; i < bars.end(); i += 7) {
            EXPECT_FLOAT_EQ(times.xForRow(double(i)), prices.xForRow(double(i))) << c.name << " bar " << i;
            EXPECT_EQ(uint64_t(std::floor(times.rowAtX(times.xForRow(double(i))))), i) << c.name;
        }
    }
    // Before the oldest bar no bar holds the time.
    EXPECT_EQ(chart->barsInView().barAt(chart->barsInView().timeMs(0) - 1), -1);
}

TEST_F(ChartCanvasV3Test, GpuRevertComposesTheWholeFrameAgain) {
    auto chart = loadedChart(100);
    chart->view().setPointerForTest(300, 200);
    chart->show();
    chart->grab();
    ASSERT_NE(chart->frameCaches().baseKey(), 0u);
    chart->framePacing().setOnGpuForTest(true);
    chart->onGpuUnavailable();
    EXPECT_FALSE(chart->framePacing().onGpu());
    EXPECT_EQ(chart->frameCaches().baseKey(), 0u);
    EXPECT_EQ(chart->frameCaches().frameHash(), 0u);
    EXPECT_FALSE(bool(chart->frameCaches().base()));
}

TEST_F(ChartCanvasV3Test, GpuStartRefusedHeadlessAndTheCrashFlagOnClose) {
    sandbox.setEnv("QUORVANE_GPU", "1");
    {
        ChartCanvasV3 chart(&engine);
        chart.resize(400, 300);
        chart.show();
        chart.framePacing().maybeStartGpuRender();
        EXPECT_FALSE(chart.framePacing().onGpu());
        EXPECT_EQ(chart.framePacing().gpuHost(), nullptr);
    }
    EXPECT_FALSE(QSettings().contains("render/gpu_init_crashed"));

    QSettings().setValue("render/gpu_init_crashed", true);
    { ChartCanvasV3 cpu(&engine); }
    EXPECT_TRUE(QSettings().value("render/gpu_init_crashed").toBool());
    {
        ChartCanvasV3 gpu(&engine);
        gpu.framePacing().setOnGpuForTest(true);
    }
    EXPECT_FALSE(QSettings().value("render/gpu_init_crashed").toBool());
}

TEST_F(ChartCanvasV3Test, EsChartInDarkAndLight) {
    auto chart = loadedChart(180, QSize(1000, 560));
    chart->view().setPointerForTest(620, 300);
    chart->setLastTrade("ES", chart->series().liveBar().formingBar().realClose + 1.25, 2, true);
    struct Shot {
        const char* name;
        ChartTheme theme;
    };
    const Shot shots[] = {{"dark", ChartTheme::quorvane()}, {"light", *[] {
                                                                 ChartTheme t;
                                                                 const Theme saved = currentThemeRef();
                                                                 currentThemeRef() = Theme::Light;
                                                                 t = *ChartTheme::preset("quorvane");
                                                                 currentThemeRef() = saved;
                                                                 return std::optional<ChartTheme>(t);
                                                             }()}};
    for (const Shot& s : shots) {
        chart->setChartTheme(s.theme);
        const QImage img = chart->scene().renderSceneToImage();
        const QString dir = qEnvironmentVariable("QUORVANE_CHART_SHOT_DIR");
        if (!dir.isEmpty())
            img.save(QDir(dir).filePath(QStringLiteral("es-chart-%1.png").arg(s.name)));
        const QRect plot(int(chart->view().layout().plotLeft), int(chart->view().layout().plotTop),
                         int(chart->view().layout().plotWidth), int(chart->view().layout().plotHeight));
        EXPECT_GT(countColor(img, plot, s.theme.up), 200) << s.name;
        EXPECT_GT(countColor(img, plot, s.theme.down), 200) << s.name;
        EXPECT_EQ(px(img, 300, 549) | 0xFF000000u, s.theme.bg | 0xFF000000u) << s.name;   // time axis band
        EXPECT_EQ(px(img, 5, 10) | 0xFF000000u, s.theme.bgPanel | 0xFF000000u) << s.name; // title bar
    }
}

TEST_F(ChartCanvasV3Test, LineAreaAndBaselineSeries) {
    auto chart = loadedChart(150);
    const ChartTheme& t = chart->chartTheme();
    chart->scene().prepareFrame();
    const QRect plot(int(chart->view().layout().plotLeft) + 2, int(chart->view().layout().plotTop) + 2,
                     int(chart->view().layout().plotWidth) - 4, int(chart->view().layout().plotHeight) - 4);
    const auto lit = [&](const QImage& img) {
        int n = 0;
        for (int y = plot.top(); y <= plot.bottom(); y += 2)
            for (int x = plot.left(); x <= plot.right(); x += 2)
                n += (img.pixel(x, y) | 0xFF000000u) != (t.bg | 0xFF000000u);
        return n;
    };
    chart->series().setChartType(ChartCanvasV3::ChartType::Line);
    const QImage line = chart->scene().renderSceneToImage();
    chart->series().setChartType(ChartCanvasV3::ChartType::Area);
    const QImage area = chart->scene().renderSceneToImage();
    chart->series().setChartType(ChartCanvasV3::ChartType::Baseline);
    const QImage baseline = chart->scene().renderSceneToImage();
    if (!qEnvironmentVariable("QUORVANE_CHART_SHOT_DIR").isEmpty()) {
        area.save(QDir(qEnvironmentVariable("QUORVANE_CHART_SHOT_DIR")).filePath("es-area.png"));
        baseline.save(QDir(qEnvironmentVariable("QUORVANE_CHART_SHOT_DIR")).filePath("es-baseline.png"));
    }
    // The area fills under the line, the baseline tints both sides of its level.
    EXPECT_GT(lit(area), lit(line) + 2000);
    EXPECT_GT(lit(baseline), lit(line) + 2000);
    EXPECT_GT(countColor(line, plot, t.up) + countColor(line, plot, t.down), 100);
}

TEST_F(ChartCanvasV3Test, EmptyChartAwaitsData) {
    ChartCanvasV3 chart(&engine);
    chart.resize(600, 400);
    const QImage img = chart.scene().renderSceneToImage();
    const ChartTheme& t = chart.chartTheme();
    // Text in the middle, nothing drawn from bars.
    EXPECT_GT(img.width(), 0);
    int lit = 0;
    for (int x = 150; x < 450; ++x)
        for (int y = 185; y < 202; ++y)
            lit += (img.pixel(x, y) | 0xFF000000u) != (t.bg | 0xFF000000u);
    EXPECT_GT(lit, 20);
}

// ---------------------------------------------------------------- navigation

namespace {

void sendMouse(ChartCanvasV3& c, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), QPointF(c.mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                  held, mods);
    QCoreApplication::sendEvent(&c, &e);
}

void drag(ChartCanvasV3& c, QPoint from, QPoint to) {
    sendMouse(c, QEvent::MouseButtonPress, from);
    sendMouse(c, QEvent::MouseMove, to);
    sendMouse(c, QEvent::MouseButtonRelease, to);
}

void sendWheel(ChartCanvasV3& c, QPoint at, int dy, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWheelEvent e(QPointF(at), QPointF(c.mapToGlobal(at)), QPoint(), QPoint(0, dy), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&c, &e);
}

void sendKey(ChartCanvasV3& c, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(&c, &e);
}

} // namespace

TEST_F(ChartCanvasV3Test, ChartDragScrollsPansVerticallyAndAClickKeepsTheScale) {
    auto chart = loadedChart(600);
    chart->scene().prepareFrame();
    const double lo = chart->navigation().priceRangeLo(), hi = chart->navigation().priceRangeHi();

    // A 5 px wiggle is a click: no fling, no moved gesture, the scale as it was.
    drag(*chart, {400, 300}, {403, 304});
    EXPECT_FALSE(chart->navigation().gestureMoved());
    EXPECT_FALSE(chart->navigation().isKineticActive());
    EXPECT_FALSE(chart->view().scaleLocked());
    EXPECT_GT(chart->view().layout().viewport.barWidth, 0) << "the drag froze the fitted view";

    // Dragging right by 13 slots' worth shows older bars and counts as a moved gesture.
    const float w = chart->view().layout().viewport.slotWidth(float(chart->width() - 72));
    const double before = chart->view().layout().viewport.position();
    sendMouse(*chart, QEvent::MouseButtonPress, {400, 300});
    sendMouse(*chart, QEvent::MouseMove, {400 + int(std::lround(10 * w)), 300});
    EXPECT_NEAR(chart->view().layout().viewport.position(), before - 10, 0.1);
    EXPECT_EQ(chart->navigation().hoverPoint(), QPoint(-1, -1)) << "the crosshair hides during a drag";
    QThread::msleep(80); // a release long after the last move starts no fling
    sendMouse(*chart, QEvent::MouseButtonRelease, {400 + int(std::lround(10 * w)), 300});
    EXPECT_TRUE(chart->navigation().gestureMoved());
    EXPECT_FALSE(chart->navigation().isKineticActive());

    // A double click right after a pan is a new grab, not a reset.
    sendMouse(*chart, QEvent::MouseButtonDblClick, {420, 300});
    EXPECT_TRUE(chart->navigation().isPanActive());
    EXPECT_GT(chart->view().layout().viewport.barWidth, 0);
    sendMouse(*chart, QEvent::MouseButtonRelease, {420, 300});

    // Vertical: 8 px does not take the price scale, 9 px dominating the horizontal move does.
    sendMouse(*chart, QEvent::MouseButtonPress, {400, 300});
    sendMouse(*chart, QEvent::MouseMove, {402, 308});
    EXPECT_FALSE(chart->navigation().isVerticalPanActive());
    sendMouse(*chart, QEvent::MouseMove, {402, 309});
    EXPECT_TRUE(chart->navigation().isVerticalPanActive());
    EXPECT_TRUE(chart->view().scaleLocked());
    sendMouse(*chart, QEvent::MouseMove, {402, 309 + 40});
    const double span = hi - lo;
    EXPECT_NEAR(chart->navigation().priceRangeLo() - lo, span * 40 / chart->view().layout().plotHeight, span * 0.02)
        << "dragging down shows higher prices";
    sendMouse(*chart, QEvent::MouseButtonRelease, {402, 349});
    EXPECT_TRUE(chart->view().scaleLocked()) << "a real drag keeps the scale it set";

    // A plain double click resets both axes.
    sendMouse(*chart, QEvent::MouseButtonPress, {400, 300});
    sendMouse(*chart, QEvent::MouseButtonRelease, {400, 300});
    sendMouse(*chart, QEvent::MouseButtonDblClick, {400, 300});
    sendMouse(*chart, QEvent::MouseButtonRelease, {400, 300});
    EXPECT_EQ(chart->view().layout().viewport.visibleBars, 120u);
    EXPECT_DOUBLE_EQ(chart->view().layout().viewport.position(), 600.0 - 120.0) << "the newest bars again";
    EXPECT_FALSE(chart->view().scaleLocked());
}

TEST_F(ChartCanvasV3Test, FastReleaseFlingsAtMost220BarsPerSecondAndDecays) {
    auto chart = loadedChart(3000);
    chart->scene().prepareFrame();
    // Moves a few milliseconds apart give the velocity samples; the release follows at once.
    const auto flick = [&] {
        sendMouse(*chart, QEvent::MouseButtonPress, {600, 300});
        for (int x : {601, 700, 800}) {
            QThread::msleep(2);
            sendMouse(*chart, QEvent::MouseMove, {x, 300});
        }
        sendMouse(*chart, QEvent::MouseButtonRelease, {800, 300});
    };
    // A release more than 70 ms after the last move starts no fling; on a machine that stalls
    // this thread that long the flick is tried again.
    for (int attempt = 0; attempt < 3 && !chart->navigation().isKineticActive(); ++attempt)
        flick();
    ASSERT_TRUE(chart->navigation().isKineticActive());
    EXPECT_DOUBLE_EQ(chart->navigation().kineticVelocity(), -220.0) << "dragging right flings towards older bars";

    const double pos = chart->view().layout().viewport.position();
    EXPECT_TRUE(chart->navigation().stepPanKinetic(1.0 / 60));
    EXPECT_NEAR(chart->view().layout().viewport.position(), pos - 220.0 / 60, 1e-6);
    EXPECT_NEAR(chart->navigation().kineticVelocity(), -220.0 * 0.94, 1e-9);
    // Frames keep stepping it until it is slower than 0.35 bars per second.
    int steps = 0;
    while (chart->navigation().stepPanKinetic(1.0 / 60) && steps < 1000)
        ++steps;
    EXPECT_LT(steps, 200);
    EXPECT_FALSE(chart->navigation().isKineticActive());
    EXPECT_EQ(chart->navigation().kineticVelocity(), 0.0);

    // The frame preparation steps a fling; any key press stops it.
    for (int attempt = 0; attempt < 3 && !chart->navigation().isKineticActive(); ++attempt)
        flick();
    ASSERT_TRUE(chart->navigation().isKineticActive());
    const double before = chart->view().layout().viewport.position();
    QThread::msleep(5);
    chart->scene().prepareFrame();
    EXPECT_LT(chart->view().layout().viewport.position(), before);
    sendKey(*chart, Qt::Key_Shift);
    EXPECT_FALSE(chart->navigation().isKineticActive());
}

TEST_F(ChartCanvasV3Test, AxisDragsZoomPriceAndTime) {
    auto chart = loadedChart(600, QSize(900, 520));
    chart->scene().prepareFrame();
    const int gutterX = chart->width() - 30;
    struct Row {
        int dy;
        float zoom;
    };
    for (const Row& r : {Row{-200, 2.0f}, Row{-800, 5.0f}, Row{-2000, 8.0f}, Row{400, 0.2f}}) {
        chart->view().resetView();
        sendMouse(*chart, QEvent::MouseButtonPress, {gutterX, 300});
        EXPECT_TRUE(chart->navigation().isPriceAxisDragActive());
        sendMouse(*chart, QEvent::MouseMove, {gutterX, 300 + r.dy});
        EXPECT_FLOAT_EQ(chart->navigation().priceZoom(), r.zoom) << r.dy;
        sendMouse(*chart, QEvent::MouseButtonRelease, {gutterX, 300 + r.dy});
        EXPECT_TRUE(chart->navigation().gestureMoved());
    }
    chart->view().resetView();
    chart->scene().prepareFrame();
    const double span = chart->navigation().priceRangeHi() - chart->navigation().priceRangeLo();
    chart->view().resetView();
    drag(*chart, {gutterX, 300}, {gutterX, 100});
    chart->scene().prepareFrame();
    EXPECT_NEAR(chart->navigation().priceRangeHi() - chart->navigation().priceRangeLo(), span / 2, span * 0.01)
        << "the zoom reaches the range";

    // The time axis: dragging right by 200 px doubles the slot width, the right edge stays put.
    chart->view().resetView();
    chart->scene().prepareFrame();
    const float plotW = float(chart->width() - 72);
    const float w0 = chart->view().layout().viewport.slotWidth(plotW);
    const double rightEdge = chart->view().layout().viewport.position() + plotW / w0;
    const int bandY = chart->height() - 10;
    sendMouse(*chart, QEvent::MouseButtonPress, {300, bandY});
    EXPECT_TRUE(chart->navigation().isTimeAxisDragActive());
    sendMouse(*chart, QEvent::MouseMove, {500, bandY});
    EXPECT_NEAR(chart->view().layout().viewport.barWidth, 2 * w0, 1e-3);
    EXPECT_NEAR(chart->view().layout().viewport.position() + plotW / chart->view().layout().viewport.barWidth,
                rightEdge, 0.6);
    sendMouse(*chart, QEvent::MouseButtonRelease, {500, bandY});
    EXPECT_TRUE(chart->navigation().gestureMoved());
    // A double click on the time axis resets the bars but keeps the price zoom.
    drag(*chart, {gutterX, 300}, {gutterX, 200});
    const float zoom = chart->navigation().priceZoom();
    sendMouse(*chart, QEvent::MouseButtonDblClick, {300, bandY});
    EXPECT_EQ(chart->view().layout().viewport.barWidth, 0.0f);
    EXPECT_EQ(chart->view().layout().viewport.visibleBars, 120u);
    EXPECT_FLOAT_EQ(chart->navigation().priceZoom(), zoom);
}

TEST_F(ChartCanvasV3Test, WheelStepsAnimateTheTimeZoomAndControlZoomsThePrice) {
    auto chart = loadedChart(600);
    chart->scene().prepareFrame();
    const float plotW = float(chart->width() - 72);
    const float w0 = chart->view().layout().viewport.slotWidth(plotW);
    // Any delta is one step.
    for (int delta : {1, 960}) {
        chart->view().resetView();
        sendWheel(*chart, {400, 300}, delta);
        EXPECT_TRUE(chart->navigation().isZoomAnimating());
        EXPECT_NEAR(chart->navigation().zoomTargetWidth(), 1.2f * w0, 1e-4) << delta;
    }
    // A second step while animating builds on the target; the animation lands on it.
    sendWheel(*chart, {400, 300}, 120);
    EXPECT_NEAR(chart->navigation().zoomTargetWidth(), 1.44f * w0, 1e-3);
    EXPECT_TRUE(chart->navigation().stepZoomX(0.016));
    const float mid = chart->view().layout().viewport.barWidth;
    EXPECT_GT(mid, w0);
    EXPECT_LT(mid, 1.44f * w0);
    int steps = 0;
    while (chart->navigation().stepZoomX(0.016) && steps < 200)
        ++steps;
    EXPECT_FALSE(chart->navigation().isZoomAnimating());
    EXPECT_NEAR(chart->view().layout().viewport.barWidth, 1.44f * w0, 1e-3);
    // Zooming out stops at the narrowest slot the series allows.
    for (int i = 0; i < 30; ++i)
        sendWheel(*chart, {400, 300}, -120);
    EXPECT_NEAR(chart->navigation().zoomTargetWidth(), Viewport::minBarWidth(plotW, 600), 1e-4);

    chart->view().resetView();
    sendWheel(*chart, {400, 300}, 120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(chart->navigation().priceZoom(), 1.3f);
    EXPECT_FALSE(chart->navigation().isZoomAnimating());
}

TEST_F(ChartCanvasV3Test, KeysScrollZoomResetAndAskForUndo) {
    auto chart = loadedChart(600);
    chart->scene().prepareFrame();
    const float plotW = float(chart->width() - 72);
    const Viewport& vp = chart->view().viewportToMove();
    const float fitted = vp.slotWidth(plotW);

    sendKey(*chart, Qt::Key_Left);
    EXPECT_FLOAT_EQ(vp.barWidth, fitted) << "leaving fit keeps the slot width";
    EXPECT_NEAR(vp.position(), 600 - 120 - 4, 1e-9);
    sendKey(*chart, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_NEAR(vp.position(), 600 - 120 - 29, 1e-9);
    sendKey(*chart, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_NEAR(vp.position(), 600 - 120 - 33, 1e-9) << "Control with Left still pans";
    sendKey(*chart, Qt::Key_Home);
    EXPECT_EQ(vp.position(), 0.0);
    struct Zoom {
        int key;
        float factor;
    };
    for (const Zoom& z : {Zoom{Qt::Key_Up, 1.2f}, Zoom{Qt::Key_Down, 0.8333333f}, Zoom{Qt::Key_PageUp, 1.6f},
                          Zoom{Qt::Key_PageDown, 0.625f}}) {
        const float w = vp.slotWidth(plotW);
        sendKey(*chart, z.key);
        EXPECT_NEAR(vp.barWidth, std::clamp(w * z.factor, Viewport::minBarWidth(plotW, 600), 64.0f), 1e-3) << z.key;
    }
    sendKey(*chart, Qt::Key_End);
    EXPECT_EQ(vp.barWidth, 0.0f);
    EXPECT_EQ(vp.visibleBars, 120u);

    // Escape gives up a drawing tool first and only then resets the view.
    QSignalSpy tools(&chart->events(), &ChartEvents::drawToolChanged);
    chart->drawings().setDrawTool(ChartCanvasV3::DrawTool::Horizontal);
    sendKey(*chart, Qt::Key_Left);
    sendKey(*chart, Qt::Key_Escape);
    EXPECT_EQ(chart->drawings().drawTool(), ChartCanvasV3::DrawTool::Select);
    EXPECT_GT(vp.barWidth, 0.0f) << "the first Escape left the view alone";
    ASSERT_EQ(tools.size(), 2);
    EXPECT_EQ(tools.at(1).at(0).value<ChartCanvasV3::DrawTool>(), ChartCanvasV3::DrawTool::Select);
    sendKey(*chart, Qt::Key_Escape);
    EXPECT_EQ(vp.barWidth, 0.0f);

    // Undo and redo are asked for only when drawings are on.
    QSignalSpy undo(&chart->events(), &ChartEvents::undoRequested);
    QSignalSpy redo(&chart->events(), &ChartEvents::redoRequested);
    sendKey(*chart, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undo.size(), 0);
    chart->setEditsLevels(true);
    sendKey(*chart, Qt::Key_Z, Qt::ControlModifier);
    sendKey(*chart, Qt::Key_Y, Qt::ControlModifier);
    sendKey(*chart, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(undo.size(), 1);
    EXPECT_EQ(redo.size(), 2);

    // I flips the trend panel and keeps the choice.
    sendKey(*chart, Qt::Key_I);
    EXPECT_TRUE(chart->studies().isTrendPanelHidden());
    EXPECT_TRUE(QSettings().value("chart/trend_panel_hidden").toBool());
    sendKey(*chart, Qt::Key_I);
    EXPECT_FALSE(QSettings().value("chart/trend_panel_hidden").toBool());

    // Without bars the navigation keys do nothing.
    ChartCanvasV3 empty(&engine);
    empty.resize(900, 520);
    sendKey(empty, Qt::Key_Left);
    sendKey(empty, Qt::Key_I);
    EXPECT_EQ(empty.view().layout().viewport.barWidth, 0.0f);
    EXPECT_FALSE(empty.studies().isTrendPanelHidden());
}

TEST_F(ChartCanvasV3Test, FramingATimeWindowAndJumpingToADate) {
    auto chart = loadedChart(2000);
    chart->scene().prepareFrame();
    const int64_t last = kLastStartSec * 1000;
    struct Row {
        int64_t from, to;
        bool ok;
        uint64_t shown;
    };
    const Row rows[] = {
        {last - 9 * 60000, last, true, 26},                  // 10 bars and 8 margin bars on each side
        {last - 199 * 60000, last - 100 * 60000, true, 170}, // 100 bars and 35 on each side
        {last - 100 * 60000, last + 60000, false, 0},        // past the newest bar
        {last - 2000 * 60000, last, false, 0},               // before the oldest
    };
    for (const Row& r : rows) {
        chart->view().resetView();
        EXPECT_EQ(chart->navigation().frameTimeWindow(r.from, r.to), r.ok) << r.from;
        if (r.ok) {
            EXPECT_EQ(chart->view().layout().viewport.visibleBars, r.shown);
            EXPECT_GT(chart->view().layout().viewport.barWidth, 0.0f);
        } else {
            EXPECT_EQ(chart->view().layout().viewport.barWidth, 0.0f);
        }
    }

    // The day of the newest bar (New York display clock): its bars come into view.
    QSignalSpy failed(&chart->events(), &ChartEvents::jumpToDateFailed);
    QSignalSpy older(&chart->events(), &ChartEvents::olderHistoryRequested);
    chart->view().resetView();
    chart->navigation().beginJumpToDate(QDate(2025, 6, 11));
    EXPECT_FALSE(chart->navigation().isJumpPending());
    EXPECT_EQ(failed.size(), 0);
    chart->scene().prepareFrame();
    const Viewport& vp = chart->view().viewportToMove();
    // Midnight in New York is 04:00 UTC: 600 bars to the newest, with 210 of margin each side.
    EXPECT_EQ(vp.visibleBars, 601u + 2 * 210u);
    EXPECT_EQ(vp.first, 2000u - 1021u);

    chart->navigation().beginJumpToDate(QDate(2025, 6, 12));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), "That date is newer than the loaded series.");

    // A day before the loaded bars fetches further back, at most eight times.
    chart->navigation().beginJumpToDate(QDate(2025, 5, 1));
    EXPECT_TRUE(chart->navigation().isJumpPending());
    ASSERT_EQ(older.size(), 1);
    for (int i = 0; i < 12 && chart->navigation().isJumpPending(); ++i)
        chart->series().noteOlderHistoryResult(-1);
    EXPECT_EQ(older.size(), 8);
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(
        failed.at(1).at(0).toString(),
        QString::fromUtf8("That date is past the history this timeframe reaches \xE2\x80\x94 try a higher timeframe."));
    // An empty answer ends a pending jump at once.
    chart->navigation().beginJumpToDate(QDate(2025, 5, 2));
    EXPECT_TRUE(chart->navigation().isJumpPending());
    chart->series().noteOlderHistoryResult(0);
    EXPECT_FALSE(chart->navigation().isJumpPending());
    EXPECT_EQ(failed.size(), 3);
}

TEST_F(ChartCanvasV3Test, PaintedFramesAreTimedForThePerformanceOverlay) {
    auto chart = loadedChart(100);
    chart->show();
    const int before = PerfOverlay::chartPaintCount();
    chart->scene().renderSceneToImage();
    EXPECT_EQ(PerfOverlay::chartPaintCount(), before) << "an export is not a painted frame";
    chart->grab();
    chart->view().setPointerForTest(300, 200);
    chart->grab();
    EXPECT_GE(PerfOverlay::chartPaintCount(), std::min(before + 2, PerfOverlay::kChartSamples));
    EXPECT_GE(PerfOverlay::latestChartPaintMs(), 0.0);
    EXPECT_LT(PerfOverlay::latestChartPaintMs(), 10000.0);
}

// ---------------------------------------------------------------- the GPU path with a stand-in host

namespace {

// Installs a GPU stand-in for one test: the policy allows the GPU, every host is a plain
// child widget (a GL widget cannot live in a headless window) and `presents` says which hosts
// showed a frame. `atInit` runs where the real host initialises GL.
struct FakeGpu {
    std::function<bool(const QWidget*)> presents = [](const QWidget*) { return false; };
    std::function<void(ChartCanvasV3&)> atInit;
    std::vector<bool> flagAtInit;
    ChartFramePacing::GpuTestSeam seam;
    FakeGpu() {
        seam.policyAllows = true;
        seam.makeHost = [this](ChartCanvasV3& c) {
            flagAtInit.push_back(QSettings().value("render/gpu_init_crashed").toBool());
            auto* host = new QWidget(&c);
            if (atInit)
                atInit(c);
            return host;
        };
        seam.presented = [this](const QWidget* h) { return presents(h); };
        ChartFramePacing::setGpuTestSeam(&seam);
    }
    ~FakeGpu() { ChartFramePacing::setGpuTestSeam(nullptr); }
};

} // namespace

TEST_F(ChartCanvasV3Test, GpuHostWithoutAFrameRevertsAfterTheWatchdogAndTheWholeFrameIsComposed) {
    sandbox.setEnv("QUORVANE_GPU", "1");
    FakeGpu gpu;
    {
        // A host that reports the GPU unavailable while it initialises is removed at once.
        gpu.atInit = [](ChartCanvasV3& c) { c.onGpuUnavailable(); };
        ChartCanvasV3 refused(&engine);
        refused.resize(400, 300);
        refused.show();
        EXPECT_FALSE(refused.framePacing().onGpu());
        EXPECT_EQ(refused.framePacing().gpuHost(), nullptr);
        gpu.atInit = nullptr;
    }
    ASSERT_EQ(gpu.flagAtInit.size(), 1u);
    EXPECT_TRUE(gpu.flagAtInit[0]) << "the crash flag is written before the host is made";
    QSettings().setValue("render/gpu_init_crashed", false);

    auto chart = loadedChart(100);
    // The watchdog is armed when the shown chart makes its host; timing from here keeps the work
    // below (slow under sanitizers) out of the 1.5 s it waits.
    QElapsedTimer clock;
    clock.start();
    chart->show();
    ASSERT_TRUE(chart->framePacing().onGpu());
    ASSERT_NE(chart->framePacing().gpuHost(), nullptr);
    EXPECT_TRUE(gpu.flagAtInit.back());
    EXPECT_TRUE(QSettings().value("render/gpu_init_crashed").toBool());

    // The host paints through the chart: such a frame is timed like a CPU one.
    const int timed = PerfOverlay::chartPaintCount();
    {
        QImage target(chart->size(), QImage::Format_ARGB32_Premultiplied);
        SkCanvas canvas(&target);
        chart->renderScene(&canvas);
    }
    EXPECT_GE(PerfOverlay::chartPaintCount(), std::min(timed + 1, PerfOverlay::kChartSamples));

    EXPECT_TRUE(waitUntil([&] { return !chart->framePacing().onGpu(); }, 4000));
    EXPECT_GE(clock.elapsed(), 1300) << "the watchdog waits 1.5 s for a first frame";
    EXPECT_EQ(chart->framePacing().gpuHost(), nullptr);
    EXPECT_TRUE(QSettings().value("render/gpu_init_crashed").toBool()) << "the next launch starts on the CPU";

    // Back on the CPU the next paint composes the whole frame, equal to a fresh render.
    const QImage painted = chart->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_NE(chart->frameCaches().baseKey(), 0u);
    const QImage fresh = chart->scene().renderSceneToImage();
    EXPECT_EQ(differingPixels(painted, fresh, fresh.rect()), 0);
}

TEST_F(ChartCanvasV3Test, GpuHostThatPresentedClearsTheCrashFlag) {
    sandbox.setEnv("QUORVANE_GPU", "1");
    FakeGpu gpu;
    gpu.presents = [](const QWidget* h) { return h != nullptr; };
    QSettings().setValue("render/gpu_init_crashed", true); // forced starts ignore an old flag
    auto chart = loadedChart(60);
    chart->show();
    ASSERT_TRUE(chart->framePacing().onGpu());
    EXPECT_TRUE(waitUntil([] { return !QSettings().value("render/gpu_init_crashed").toBool(); }, 4000));
    EXPECT_TRUE(chart->framePacing().onGpu());
    EXPECT_NE(chart->framePacing().gpuHost(), nullptr);
}

// ---------------------------------------------------------------- header and overlays

TEST_F(ChartCanvasV3Test, OverlayShowsThePriceLineTimeLabelsLinkedCrosshairAndTheLiveButton) {
    auto chart = loadedChart(300, QSize(900, 520));
    const ChartTheme& t = chart->chartTheme();
    const QImage plain = chart->scene().renderSceneToImage();
    const int W = chart->width();
    // The header leaves room for the readout; the view hint sits to its right on a wide chart.
    EXPECT_GT(chart->scene().headerRightEdge(), 8 + 18);
    EXPECT_LT(chart->scene().hintLeftEdge(), float(W));
    EXPECT_GT(chart->scene().hintLeftEdge(), chart->scene().headerRightEdge());
    EXPECT_GT(chart->scene().symbolHitRect().width(), 6);

    // The last price's pill fills the gutter at its height in the rising or falling colour.
    const QRect gutter(W - 63, int(chart->view().layout().plotTop), 62, int(chart->view().layout().plotHeight));
    EXPECT_GT(countColor(plain, gutter, t.up) + countColor(plain, gutter, t.down), 16 * 30);
    // Time labels along the bottom band.
    const QRect band(int(chart->view().layout().plotLeft), chart->height() - 20, int(chart->view().layout().plotWidth),
                     18);
    int inked = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            inked += (plain.pixel(x, y) | 0xFF000000u) != (t.bg | 0xFF000000u);
    EXPECT_GT(inked, 100);

    // A crosshair linked by fraction draws its dashed column; the newest bars are in view, so
    // there is no live button.
    EXPECT_TRUE(chart->scene().liveEdgeRect().isEmpty());
    chart->view().setCrosshairFraction(0.5);
    const QImage linked = chart->scene().renderSceneToImage();
    const int lx = int(chart->view().layout().plotLeft + 0.5f * chart->view().layout().plotWidth);
    EXPECT_GT(
        differingPixels(plain, linked,
                        QRect(lx - 1, int(chart->view().layout().plotTop), 3, int(chart->view().layout().plotHeight))),
        100);
    chart->view().setCrosshairFraction(-1);

    // Scrolled back: the live button appears and a click on it brings the newest bars back.
    Viewport& vp = chart->view().viewportToMove();
    vp.barWidth = 8;
    vp.visibleBars = 100;
    vp.setFirstClamped(50, 300);
    chart->scene().renderSceneToImage();
    const QRectF live = chart->scene().liveEdgeRect();
    ASSERT_FALSE(live.isEmpty());
    EXPECT_NEAR(live.right(), chart->view().layout().plotLeft + chart->view().layout().plotWidth - 8, 0.01);
    sendMouse(*chart, QEvent::MouseButtonPress, live.center().toPoint());
    EXPECT_FALSE(chart->navigation().isPanActive());
    EXPECT_EQ(chart->view().layout().viewport.barWidth, 0.0f);
    chart->scene().renderSceneToImage();
    EXPECT_TRUE(chart->scene().liveEdgeRect().isEmpty());

    // A narrow chart has no room for the hint.
    chart->resize(419, 520);
    chart->scene().renderSceneToImage();
    EXPECT_EQ(chart->scene().hintLeftEdge(), 419.0f);
}

namespace {

QList<GexStrike> twoStrikes() {
    GexStrike a;
    a.strike = 5000;
    a.netGex = 1.5;
    GexStrike b;
    b.strike = 5010;
    b.callGex = 2;
    return {a, b};
}

LevelObject levelWithId(qint64 id) {
    LevelObject o;
    o.id = id;
    o.symbol = QStringLiteral("ES");
    o.price1 = 5000 + double(id);
    return o;
}

} // namespace

// Every pushed list is stored, moves the frame's base key, and a repeated equal push from a
// feed costs nothing where the chart can tell; where this chart draws the data, the pixels move.
TEST_F(ChartCanvasV3Test, PushedOverlayDataIsStoredAndKeysTheFrame) {
    auto chart = loadedChart(150);
    chart->show();
    GexSummary summary;
    summary.regime = QStringLiteral("positive");
    summary.spot = 5001;
    GexPriorWindow prior;
    prior.windowMin = 15;
    prior.t = 1749650000;
    prior.strikes = {{5000.0, 1.0}, {5010.0, -2.0}};
    ChartEconEvent cpi;
    cpi.timeMs = kNowMs + 600000;
    cpi.title = QStringLiteral("Consumer Price Index");
    cpi.importance = ChartEconEvent::kHighImpact;
    struct Row {
        const char* what;
        std::function<void(ChartCanvasV3&)> push;
        std::function<bool(const ChartCanvasV3&)> stored;
        bool equalPushCounts; // the same push again still changes the frame key
        bool drawn;           // drawn by this chart today: pixels change
    };
    const Row rows[] = {
        {"gamma levels",
         [](ChartCanvasV3& c) {
             c.layers().get<ChartGexData>().setLevels({RavozivGexLevel{5005, QStringLiteral("CALL WALL"), 0}});
         },
         [](const ChartCanvasV3& c) {
             return c.layers().get<ChartGexData>().levels().size() == 1 &&
                    c.layers().get<ChartGexData>().levels()[0].price == 5005;
         },
         false, true},
        {"gamma status",
         [](ChartCanvasV3& c) { c.layers().get<ChartGexData>().setStatus(QStringLiteral("GEX: sign in")); },
         [](const ChartCanvasV3& c) {
             return c.layers().get<ChartGexData>().status() == QLatin1String("GEX: sign in");
         },
         false, false},
        {"gamma strikes", [](ChartCanvasV3& c) { c.layers().get<ChartGexData>().setStrikes(twoStrikes()); },
         [](const ChartCanvasV3& c) {
             return c.layers().get<ChartGexData>().strikes() == twoStrikes() && !bool(c.frameCaches().layerImage());
         },
         false, true},
        {"gamma priors", [prior](ChartCanvasV3& c) { c.layers().get<ChartGexData>().setPriors({prior}); },
         [prior](const ChartCanvasV3& c) {
             return c.layers().get<ChartGexData>().priors() == QList<GexPriorWindow>{prior};
         },
         false, false},
        {"gamma top strikes",
         [](ChartCanvasV3& c) {
             c.layers().get<ChartGexData>().setTopStrikes({QPointF(5000, 3), QPointF(4990, 1)});
         },
         [](const ChartCanvasV3& c) { return c.layers().get<ChartGexData>().topStrikes().size() == 2; }, false, false},
        {"gamma summary", [summary](ChartCanvasV3& c) { c.layers().get<ChartGexData>().setSummary(summary); },
         [summary](const ChartCanvasV3& c) { return c.layers().get<ChartGexData>().summary() == summary; }, false,
         false},
        {"period levels",
         [](ChartCanvasV3& c) {
             c.setPeriodLevels({ChartPeriodLevel{4990, QByteArrayLiteral("PWH"), 0}});
         },
         [](const ChartCanvasV3& c) { return c.periodLevels().size() == 1; }, true, false},
        {"economic events", [cpi](ChartCanvasV3& c) { c.layers().get<EconFlagsLayer>().setEvents({cpi}); },
         [cpi](const ChartCanvasV3& c) {
             return c.layers().get<EconFlagsLayer>().events() == QList<ChartEconEvent>{cpi};
         },
         false, false},
        {"drawings", [](ChartCanvasV3& c) { c.drawings().setLevels({levelWithId(7)}); },
         [](const ChartCanvasV3& c) { return c.drawings().levels().size() == 1 && c.drawings().levels()[0].id == 7; },
         true, false},
        {"alert lines",
         [](ChartCanvasV3& c) {
             c.drawings().setAlertLines({{QStringLiteral("a1"), 5002.5}});
         },
         [](const ChartCanvasV3& c) {
             return c.drawings().alertLines().size() == 1 && c.drawings().alertLines()[0].second == 5002.5;
         },
         true, false},
        {"touch summaries",
         [](ChartCanvasV3& c) {
             c.drawings().setLevelTouchSummaries({{7, LevelTouchSummary{3, 2, 1, 0, kNowMs, 0}}});
         },
         [](const ChartCanvasV3& c) { return c.drawings().levelTouchSummaries().value(7).respectedCount == 2; }, true,
         false},
        {"compare spread", [](ChartCanvasV3& c) { c.layers().get<CompareLayer>().showSpread(true); },
         [](const ChartCanvasV3& c) { return c.layers().get<CompareLayer>().spreadEnabled(); }, false, false},
        {"area fill", [](ChartCanvasV3& c) { c.setAreaFillEnabled(true); },
         [](const ChartCanvasV3& c) { return c.isAreaFillEnabled(); }, false, false},
        {"display symbol", [](ChartCanvasV3& c) { c.setDisplaySymbol(QStringLiteral("REPLAY NQ")); },
         [](const ChartCanvasV3& c) { return c.displaySymbol() == QLatin1String("REPLAY NQ"); }, false, true},
        {"point of control",
         [](ChartCanvasV3& c) {
             c.layers().get<VolumeProfileLayer>().setVisibleEnabled(
                 false); // the profile pass would put its own point of control
             c.layers().get<VolumeProfileLayer>().setVisiblePocPrice(0.5 *
                                                                     (c.view().layout().shownPriceLo + c.view().layout().shownPriceHi));
             c.invalidateLayer();
         },
         [](const ChartCanvasV3& c) { return c.layers().get<VolumeProfileLayer>().visiblePocPrice() > 0; }, true, true},
    };
    for (const Row& r : rows) {
        chart->scene().prepareFrame();
        const QImage before = chart->grab().toImage();
        const uint64_t key = chart->scene().computeBaseKey();
        r.push(*chart);
        EXPECT_TRUE(r.stored(*chart)) << r.what;
        EXPECT_TRUE(chart->framePacing().isDirty()) << r.what;
        chart->scene().prepareFrame();
        const uint64_t changed = chart->scene().computeBaseKey();
        EXPECT_NE(changed, key) << r.what;
        if (r.drawn) {
            const QImage after = chart->grab().toImage();
            EXPECT_GT(differingPixels(before, after, chart->rect()), 20) << r.what;
        }
        // The same push again.
        r.push(*chart);
        chart->scene().prepareFrame();
        if (r.equalPushCounts)
            EXPECT_NE(chart->scene().computeBaseKey(), changed) << r.what << " (again)";
        else
            EXPECT_EQ(chart->scene().computeBaseKey(), changed) << r.what << " (again)";
    }
}

// The point of control and the last price share the gutter: two pills, the upper first, and
// one close below the other is pushed down so they never overlap.
TEST_F(ChartCanvasV3Test, PointOfControlPillJoinsTheLastPrice) {
    auto chart = loadedChart(150);
    chart->layers().get<VolumeProfileLayer>().setVisibleEnabled(false); // its pass would put its own point of control
    const ChartTheme& t = chart->chartTheme();
    const int W = chart->width();
    const QImage one = chart->scene().renderSceneToImage();
    const QRect gutter(W - 63, int(chart->view().layout().plotTop), 62, int(chart->view().layout().plotHeight));
    EXPECT_EQ(countColor(one, gutter, t.accent), 0);
    chart->layers().get<VolumeProfileLayer>().setVisiblePocPrice(
        chart->view().layout().shownPriceLo + 0.25 * (chart->view().layout().shownPriceHi - chart->view().layout().shownPriceLo));
    chart->invalidateLayer();
    const QImage two = chart->scene().renderSceneToImage();
    EXPECT_GT(countColor(two, gutter, t.accent), 16 * 30);
    // Both at the same height: the point of control is pushed below the last price, whole.
    chart->layers().get<VolumeProfileLayer>().setVisiblePocPrice(0);
    chart->invalidateLayer();
    chart->scene().renderSceneToImage();
    int lastPillTop = -1;
    const QImage base = chart->scene().renderSceneToImage();
    for (int y = gutter.top(); y <= gutter.bottom() && lastPillTop < 0; ++y) {
        const uint32_t c = base.pixel(W - 2, y) | 0xFF000000u;
        if (c == (t.up | 0xFF000000u) || c == (t.down | 0xFF000000u))
            lastPillTop = y;
    }
    ASSERT_GE(lastPillTop, 0);
    const double lastPrice = chart->view().layout().shownPriceHi - (double(lastPillTop + 8) - chart->view().layout().plotTop) /
                                                         chart->view().layout().plotHeight *
                                                         (chart->view().layout().shownPriceHi - chart->view().layout().shownPriceLo);
    chart->layers().get<VolumeProfileLayer>().setVisiblePocPrice(lastPrice);
    chart->invalidateLayer();
    const QImage stacked = chart->scene().renderSceneToImage();
    EXPECT_GT(countColor(stacked, gutter, t.accent), 16 * 30);
    EXPECT_GT(countColor(stacked, gutter, t.up) + countColor(stacked, gutter, t.down), 16 * 30);
}

// Selection follows the pushed list, and clearing all drawings asks the owner (one id alone,
// several in one batch) and never on a chart that takes no drawing input.
TEST_F(ChartCanvasV3Test, DrawingsSelectionAndClearingAllAskTheOwner) {
    auto chart = loadedChart(50);
    chart->drawings().setLevels({levelWithId(1), levelWithId(2), levelWithId(3), levelWithId(0)});
    chart->drawings().toggleSelect(2);
    chart->drawings().toggleSelect(3);
    EXPECT_EQ(chart->drawings().primarySelectedId(), 3);
    chart->drawings().setLevels({levelWithId(1), levelWithId(2)});
    EXPECT_EQ(chart->drawings().primarySelectedId(), 2);
    EXPECT_EQ(chart->drawings().selectedIds(), QSet<qint64>{2});
    chart->drawings().setLevels({levelWithId(1)});
    EXPECT_EQ(chart->drawings().primarySelectedId(), 0);
    EXPECT_TRUE(chart->drawings().selectedIds().isEmpty());

    QSignalSpy one(&chart->events(), &ChartEvents::levelDeleteRequested);
    QSignalSpy batch(&chart->events(), &ChartEvents::levelDeleteBatchRequested);
    EXPECT_EQ(chart->drawings().clearAllDrawings(), 0); // drawing input is off
    chart->setEditsLevels(true);
    chart->drawings().setLevels({levelWithId(0)});
    EXPECT_EQ(chart->drawings().clearAllDrawings(), 0); // nothing stored yet
    chart->drawings().setLevels({levelWithId(4)});
    chart->drawings().selectOnly(4);
    EXPECT_EQ(chart->drawings().clearAllDrawings(), 1);
    ASSERT_EQ(one.count(), 1);
    EXPECT_EQ(one.at(0).at(0).toLongLong(), 4);
    EXPECT_EQ(chart->drawings().primarySelectedId(), 0);
    EXPECT_EQ(chart->drawings().levels().size(), 1); // shown until the owner pushes the new list
    chart->drawings().setLevels({levelWithId(5), levelWithId(0), levelWithId(6)});
    EXPECT_EQ(chart->drawings().clearAllDrawings(), 2);
    ASSERT_EQ(batch.count(), 1);
    EXPECT_EQ(batch.at(0).at(0).value<QList<qint64>>(), (QList<qint64>{5, 6}));
    chart->setChromeLocked(true);
    EXPECT_EQ(chart->drawings().clearAllDrawings(), 0);
}

TEST_F(ChartCanvasV3Test, CompareSymbolAsksForHistoryAndNeverComparesWithItself) {
    auto chart = loadedChart(50);
    QSignalSpy history(&chart->events(), &ChartEvents::historyRequested);
    chart->layers().get<CompareLayer>().compareWith(QStringLiteral(" es "));
    EXPECT_TRUE(chart->layers().get<CompareLayer>().symbol().isEmpty());
    EXPECT_EQ(history.count(), 0);
    const uint64_t g = chart->layers().get<CompareLayer>().generation();
    chart->layers().get<CompareLayer>().compareWith(QStringLiteral(" nq"));
    EXPECT_EQ(chart->layers().get<CompareLayer>().symbol(), QStringLiteral("NQ"));
    ASSERT_EQ(history.count(), 1);
    EXPECT_EQ(history.at(0).at(0).toString(), QStringLiteral("NQ"));
    EXPECT_EQ(history.at(0).at(1).toString(), QStringLiteral("1m"));
    EXPECT_GT(chart->layers().get<CompareLayer>().generation(), g);
    chart->setTimeframe(QStringLiteral("5m"));
    EXPECT_EQ(history.count(), 3); // the chart's own history, then the compare symbol's
    EXPECT_EQ(history.at(2).at(0).toString(), QStringLiteral("NQ"));
    chart->setSymbol(QStringLiteral("NQ"));
    EXPECT_TRUE(chart->layers().get<CompareLayer>().symbol().isEmpty());
}

// On a narrow chart the seven time labels do not all fit: those that would touch are left out.
TEST_F(ChartCanvasV3Test, TimeLabelsKeepAGapAtAnyWidth) {
    for (const int width : {330, 420, 900}) {
        auto chart = loadedChart(400, QSize(width, 300));
        const QImage img = chart->scene().renderSceneToImage();
        const QString dir = qEnvironmentVariable("QUORVANE_CHART_SHOT_DIR");
        if (!dir.isEmpty())
            img.save(QDir(dir).filePath(QStringLiteral("es-chart-%1px.png").arg(width)));
        const auto& spans = chart->scene().timeLabelSpans();
        ASSERT_GE(spans.size(), 2) << width;
        for (int i = 1; i < spans.size(); ++i)
            EXPECT_GE(spans[i].first, spans[i - 1].second + LiveReadoutLayer::kTimeLabelGap) << width << " label " << i;
        EXPECT_GE(spans.front().first, chart->view().layout().plotLeft);
        EXPECT_LE(spans.back().second, chart->view().layout().plotLeft + chart->view().layout().plotWidth + 0.5f);
        if (width == 900) {
            EXPECT_EQ(spans.size(), 7);
        }
    }
}

// The desk's chart as it idles: a narrow chart with the Trend Architect table, fed prints at the
// price it shows and a tick either side, the pointer coming, moving over the table and going, a
// range that eases after a print beyond it, another theme and another language. Every frame the
// window shows is what a twin fed the same draws whole, its table kept from nothing.
TEST_F(ChartCanvasV3Test, AnIdleChartsEveryKeptFrameIsTheChartDrawnWhole) {
    const i18n_testing::EnglishAfterScope english;
    auto chart = loadedChart(400, QSize(360, 620));
    auto twin = loadedChart(400, QSize(360, 620));
    for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
        ASSERT_TRUE(showsTrendTable(c)) << "the table is drawn";
    }
    const auto window = [&] {
        return chart->screen()->grabWindow(chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto whole = [&](bool chromeFromImage) {
        // The twin strokes every dashed row afresh (the price's line among them).
        const StrokedDashRows stroked;
        twin->layers().get<TrendTableLayer>().dropCache();
        twin->frameCaches().dropChromeImage();
        if (chromeFromImage)
            twin->scene().renderSceneToImage(); // keeps the chrome's image for the next
        return twin->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
    };
    const double low = chart->series().liveBar().formingBar().realLow,
                 high = chart->series().liveBar().formingBar().realHigh;
    const double mid = std::round((low + high) / 2 * 4) / 4;
    const QRectF table = chart->studies().trendPanelRect();
    const QPoint overTable = table.center().toPoint(), inPlot(250, 420), away(-1, -1);
    enum class Then { Nothing, Theme, German, English, Beyond };
    struct Step {
        const char* what;
        double price; // 0: no print
        QPoint pointer;
        Then then;
    };
    const Step steps[] = {
        {"a print at the price shown", mid, away, Then::Nothing},
        {"the same price again", mid, away, Then::Nothing},
        {"a tick up", mid + 0.25, away, Then::Nothing},
        {"the pointer comes in", 0, inPlot, Then::Nothing},
        {"a tick down under the crosshair", mid - 0.25, inPlot, Then::Nothing},
        {"the pointer over the table", mid, overTable, Then::Nothing},
        {"the pointer goes", mid, away, Then::Nothing},
        {"another theme", mid + 0.25, away, Then::Theme},
        {"a print in it", mid, away, Then::Nothing},
        {"German", 0, away, Then::German},
        {"a print in German", mid - 0.25, inPlot, Then::Nothing},
        {"a print beyond the range, which eases to it", high + 6, away, Then::Beyond},
        {"a print after it settled", high + 5.75, away, Then::Nothing},
        {"English again", 0, inPlot, Then::English},
        {"a print in English", high + 6, inPlot, Then::Nothing},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
            c->view().setPointerForTest(s.pointer.x(), s.pointer.y());
            if (s.then == Then::Theme)
                c->setChartTheme(*ChartTheme::preset("classic"));
        }
        chart->framePacing().askCursorFrame();
        if (s.then == Then::German || s.then == Then::English) {
            // As the language menu does: the new words, then every widget repainted.
            setCurrentLocale(QLatin1String(s.then == Then::German ? "de" : "en"));
            chart->update();
        }
        if (s.price > 0) {
            const TradeTickList print{TradeTick{QStringLiteral("ES"), s.price, 2, s.price >= mid, 0}};
            chart->setLastTrades(print);
            twin->setLastTrades(print);
        }
        QMetaObject::invokeMethod(chart.get(), "onFrameTick", Qt::DirectConnection);
        QCoreApplication::sendPostedEvents(chart.get(), QEvent::UpdateRequest);
        // A print that moves the fit eases the range frame by frame on the frame timer until it
        // rests there.
        ASSERT_TRUE(waitUntil([&] { return !chart->framePacing().isRangeAnimating(); }));
        ASSERT_TRUE(waitUntil([&] {
            twin->scene().renderSceneToImage();
            return !twin->framePacing().isRangeAnimating();
        }));
        if (s.then == Then::Beyond)
            ASSERT_GT(chart->view().layout().shownPriceHi, high + 5.5) << "the range took the print in";
        const QImage shown = window();
        EXPECT_EQ(differingPixels(shown, chart->surface().pixels().convertToFormat(QImage::Format_RGB32), shown.rect()),
                  0)
            << "the window shows the frame composed";
        // The chrome of a frame whose chrome changed is drawn straight onto the surface, and
        // laid from its image on the frames after: its glyphs' edges come out a few levels apart
        // either way, so the frame is the twin drawn whole with its chrome drawn one way or the
        // other. Under load a text of the plot (the study's legend) can also come out laid one way
        // on the chart and the other on the twin, up to 3 levels apart at its glyphs' edges:
        // anything a frame leaves stale or draws out of place is further apart than that.
        const QImage fromImageWhole = whole(true), straightWhole = whole(false);
        const int fromImage = visiblyDifferingPixels(shown, fromImageWhole, shown.rect(), 4);
        const int straight = visiblyDifferingPixels(shown, straightWhole, shown.rect(), 4);
        EXPECT_EQ(std::min(fromImage, straight), 0)
            << "the frame is the chart drawn whole (" << fromImage << " and " << straight
            << " pixels more than 4 levels apart; " << differingPixels(shown, fromImageWhole, shown.rect()) << " and "
            << differingPixels(shown, straightWhole, shown.rect()) << " apart at all)";
    }
}

// A print inside the forming bar's range moves the last candle, the price's line and pill and
// the header's readout: the frame asks the window for those alone (within the tiles they lie
// on), never for the rest of the plot, and a print at the price shown, which changes nothing a
// chart without studies draws, asks for no frame at all. The window holds the chart drawn whole.
TEST_F(ChartCanvasV3Test, APrintThatMovesOnlyTheLastCandleDrawsOnlyAboutIt) {
    auto chart = loadedChart(160);
    chart->view().setPointerForTest(-1, -1);
    chart->show();
    ASSERT_TRUE(waitUntil([&] { return chart->windowHandle() && chart->windowHandle()->isExposed(); }));
    chart->repaint();
    const auto window = [&] {
        return chart->screen()->grabWindow(chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const double low = chart->series().liveBar().formingBar().realLow,
                 high = chart->series().liveBar().formingBar().realHigh;
    const auto tick = [](double p) { return std::round(p * 4) / 4; };
    struct Row {
        const char* what;
        double at;    // of the forming bar's range
        bool frame;   // the print asks for a frame
        bool bounded; // the first frame after the whole one puts back all that frame drew
    };
    const Row rows[] = {
        {"the first print", 0.5, true, false},    {"a print below", 0.1, true, true},
        {"at the price shown", 0.1, false, true}, {"a print above", 0.9, true, true},
        {"back to the middle", 0.5, true, true},  {"at the price shown again", 0.5, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const ChartView::Layout lay = chart->view().layout();
        const CoordinateMapper m = chart->view().priceMapper();
        const double before = chart->series().liveBar().lastTradePrice();
        const double price = tick(low + (high - low) * r.at);
        const uint64_t asked = chart->framePacing().framesRequested();
        chart->setLastTrades({TradeTick{QStringLiteral("ES"), price, 1, true, 0}});
        QMetaObject::invokeMethod(chart.get(), "onFrameTick", Qt::DirectConnection);
        const QRegion changed = chart->surface().unpresented();
        EXPECT_EQ(chart->framePacing().framesRequested() > asked, r.frame);
        if (!r.frame)
            EXPECT_TRUE(changed.isEmpty()) << "a print that changes nothing shown asks for nothing";
        if (r.bounded && r.frame) {
            // About the last candle: its column over the plot, the rows of the price's line and
            // pill where they were and where they are, the header's line; each out to the tiles.
            const int tile = 8;
            const float x = m.xForRow(double(chart->series().rowCount() - 1)) + float(lay.scrollShiftPx);
            const int half = int(std::ceil(lay.slotWidth / 2)) + tile;
            QRegion about(QRect(int(x) - half, 0, 2 * half, chart->height()));
            for (const double p : {before, price}) {
                const int y = int(std::lround(m.priceToY(p)));
                about += QRect(0, y - 10 - tile, chart->width(), 20 + 2 * tile);
            }
            about += QRect(0, 0, chart->width(), 24 + tile);
            const QRegion beyond = changed - about;
            EXPECT_TRUE(beyond.isEmpty()) << "the frame asks for " << beyond.boundingRect().x() << ","
                                          << beyond.boundingRect().y() << " " << beyond.boundingRect().width() << "x"
                                          << beyond.boundingRect().height() << " away from the last candle";
        }
        QCoreApplication::sendPostedEvents(chart.get(), QEvent::UpdateRequest);
        const QImage composed = chart->surface().pixels().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(differingPixels(window(), composed, composed.rect()), 0);
    }
    const QImage fresh = chart->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(differingPixels(window(), fresh, fresh.rect()), 0);
}

// The last price's pill walks past the point of control's, which a print leaves in place: where
// the two meet the lower is pushed below the upper, and every frame the window shows what a twin
// fed the same prints draws whole, with no row of either pill left behind.
TEST_F(ChartCanvasV3Test, TheLastPricesPillWalkingPastThePointOfControlsLeavesNeitherBehind) {
    auto chart = loadedChart(160);
    auto twin = loadedChart(160);
    for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
        c->view().setPointerForTest(-1, -1);
        c->show();
        ASSERT_TRUE(waitUntil([&] { return c->windowHandle() && c->windowHandle()->isExposed(); }));
        c->repaint();
    }
    const double poc = chart->layers().get<VolumeProfileLayer>().visiblePocPrice();
    ASSERT_GT(poc, 0) << "the visible profile shows its point of control";
    const auto window = [&] {
        return chart->screen()->grabWindow(chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const CoordinateMapper m = chart->view().priceMapper();
    const int y0 = int(std::lround(m.priceToY(poc)));
    const auto priceAt = [&](int y) { return std::round(m.yToPrice(float(y)) * 4) / 4; };
    const int rows[] = {y0 + 40, y0 + 30, y0 + 13, y0 + 5, y0 - 6, y0 - 6, y0 - 15, y0 + 9, y0 + 44, y0 - 40};
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(testing::Message() << "print " << i << ", " << rows[i] - y0 << " px from the point of control");
        const TradeTickList print{TradeTick{QStringLiteral("ES"), priceAt(rows[i]), 1, true, 0}};
        chart->setLastTrades(print);
        twin->setLastTrades(print);
        QMetaObject::invokeMethod(chart.get(), "onFrameTick", Qt::DirectConnection);
        QCoreApplication::sendPostedEvents(chart.get(), QEvent::UpdateRequest);
        // A print past the fit eases the range on the frame timer until it rests there.
        ASSERT_TRUE(waitUntil([&] { return !chart->framePacing().isRangeAnimating(); }));
        ASSERT_TRUE(waitUntil([&] {
            twin->scene().renderSceneToImage();
            return !twin->framePacing().isRangeAnimating();
        }));
        // Its chrome drawn straight or laid from its image, as the window's frame drew it.
        const QImage shown = window();
        twin->frameCaches().dropChromeImage();
        const int straight = differingPixels(
            shown, twin->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32), shown.rect());
        const int fromImage = differingPixels(
            shown, twin->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32), shown.rect());
        EXPECT_EQ(std::min(straight, fromImage), 0) << straight << " and " << fromImage << " pixels apart";
    }
}

// Gamma levels beyond both edges of the price range stack their markers at the top and the
// bottom of a chart that idles: prints, another theme, German, the levels moving a tick and
// English again. Every frame the window shows is what a twin fed the same draws whole, so a
// marker laid from what an earlier frame kept shows its level, its words and the theme's plate
// as they are now.
TEST_F(ChartCanvasV3Test, AnIdleChartsGammaMarkersInKeptFramesAreTheChartDrawnWhole) {
    const i18n_testing::EnglishAfterScope english;
    auto chart = loadedChart(400, QSize(360, 620));
    auto twin = loadedChart(400, QSize(360, 620));
    for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
        c->view().setPointerForTest(-1, -1);
        c->show();
        ASSERT_TRUE(waitUntil([&] { return c->windowHandle() && c->windowHandle()->isExposed(); }));
        c->repaint();
    }
    const double lo = chart->view().layout().shownPriceLo, hi = chart->view().layout().shownPriceHi;
    const auto levelsAt = [&](double shift) {
        static const char* names[] = {"CALL WALL", "PUT WALL", "ZERO GAMMA", "HVL", "MAX PAIN"};
        QList<RavozivGexLevel> levels;
        for (int i = 0; i < 5; ++i) {
            levels.append(RavozivGexLevel{std::round(hi) + 10 + 7 * i + shift, QString::fromLatin1(names[i]), i});
            levels.append(
                RavozivGexLevel{std::round(lo) - 10 - 7 * i + shift, QString::fromLatin1(names[4 - i]), 4 - i});
        }
        return levels;
    };
    const auto window = [&] {
        return chart->screen()->grabWindow(chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    // The twin's markers are rasterised afresh, from nothing the chart's frames kept, and Qt
    // strokes their dashed lines.
    const auto whole = [&](bool chromeFromImage) {
        const StrokedDashRows stroked;
        twin->frameCaches().dropChromeImage();
        dropGexEdgeMarkerPieces();
        if (chromeFromImage)
            twin->scene().renderSceneToImage(); // keeps the chrome's image for the next
        dropGexEdgeMarkerPieces();
        return twin->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
    };
    const double low = chart->series().liveBar().formingBar().realLow,
                 high = chart->series().liveBar().formingBar().realHigh;
    const double mid = std::round((low + high) / 2 * 4) / 4;
    const uint64_t laidBefore = keptDashRows().laid;
    enum class Then { Nothing, Levels, Theme, German, English, Moved };
    const struct {
        const char* what;
        double price;
        Then then;
    } steps[] = {
        {"the levels come", 0, Then::Levels},         {"a print at the price shown", mid, Then::Nothing},
        {"a tick up", mid + 0.25, Then::Nothing},     {"another theme", mid, Then::Theme},
        {"a print in it", mid - 0.25, Then::Nothing}, {"German", 0, Then::German},
        {"a print in German", mid, Then::Nothing},    {"the levels move a tick", mid + 0.25, Then::Moved},
        {"English again", 0, Then::English},          {"a print in English", mid, Then::Nothing},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
            if (s.then == Then::Levels || s.then == Then::Moved)
                c->layers().get<ChartGexData>().setLevels(levelsAt(s.then == Then::Moved ? 0.25 : 0));
            if (s.then == Then::Theme)
                c->setChartTheme(*ChartTheme::preset("crt")); // its plates are another colour
        }
        chart->framePacing().askCursorFrame();
        if (s.then == Then::German || s.then == Then::English) {
            setCurrentLocale(QLatin1String(s.then == Then::German ? "de" : "en"));
            chart->update();
        }
        if (s.price > 0) {
            const TradeTickList print{TradeTick{QStringLiteral("ES"), s.price, 2, s.price >= mid, 0}};
            chart->setLastTrades(print);
            twin->setLastTrades(print);
        }
        QMetaObject::invokeMethod(chart.get(), "onFrameTick", Qt::DirectConnection);
        QCoreApplication::sendPostedEvents(chart.get(), QEvent::UpdateRequest);
        ASSERT_TRUE(waitUntil([&] { return !chart->framePacing().isRangeAnimating(); }));
        ASSERT_TRUE(waitUntil([&] {
            twin->scene().renderSceneToImage();
            return !twin->framePacing().isRangeAnimating();
        }));
        const QImage shown = window();
        EXPECT_EQ(differingPixels(shown, chart->surface().pixels().convertToFormat(QImage::Format_RGB32), shown.rect()),
                  0)
            << "the window shows the frame composed";
        // As in the idle chart above: the chrome comes out one of two ways, either to the pixel.
        const int fromImage = differingPixels(shown, whole(true), shown.rect());
        const int straight = differingPixels(shown, whole(false), shown.rect());
        EXPECT_EQ(std::min(fromImage, straight), 0)
            << "the frame is the chart drawn whole (" << fromImage << " and " << straight << " pixels apart)";
    }
    // The chart's frames laid the markers' lines from what earlier frames kept.
    EXPECT_GT(keptDashRows().laid, laidBefore);
}

// A plate says how many reads agree with its level, and the book's shelf under it stops agreeing
// once it has been quiet for five seconds: the frame of the next print, which leaves the levels
// in place otherwise, writes the plate anew. Every frame is what a twin draws whole.
TEST_F(ChartCanvasV3Test, AKeptGammaPlateSaysWhatAgreesOnceTheShelfUnderItAges) {
    auto chart = loadedChart(400, QSize(360, 620));
    auto twin = loadedChart(400, QSize(360, 620));
    for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
        c->view().setPointerForTest(-1, -1);
        c->show();
        ASSERT_TRUE(waitUntil([&] { return c->windowHandle() && c->windowHandle()->isExposed(); }));
        c->repaint();
    }
    const double lo = chart->view().layout().shownPriceLo, hi = chart->view().layout().shownPriceHi;
    const double low = chart->series().liveBar().formingBar().realLow,
                 high = chart->series().liveBar().formingBar().realHigh;
    const double mid = std::round((low + high) / 2 * 4) / 4;
    // The flip in view, well away from the prices the prints and the point of control stand at.
    const double flip = std::round((lo + (hi - lo) * 0.15) * 4) / 4;
    const auto book = [&] {
        auto b = std::make_shared<DepthBook>();
        for (int i = 0; i < 12; ++i)
            b->bids.append({flip - 2 + 0.25 * i, i == 8 ? 900u : 10u});
        return std::shared_ptr<const DepthBook>(b);
    };
    const auto window = [&] {
        return chart->screen()->grabWindow(chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const struct {
        const char* what;
        int64_t atMs; // since the book came
        bool book;
        double price;
        bool agrees; // the plate counts the shelf
    } steps[] = {
        {"the flip comes with a shelf resting at it", 0, true, mid, true},
        {"a print a second later", 1000, false, mid + 0.25, true},
        {"a print as the shelf has been quiet four seconds", 4000, false, mid, true},
        {"a print after it aged out", 6000, false, mid - 0.25, false},
        {"another", 7000, false, mid, false},
    };
    const int64_t t0 = kNowMs + 1000;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
            c->series().setNowForTest(t0 + s.atMs);
            if (s.atMs == 0)
                c->layers().get<ChartGexData>().setLevels({RavozivGexLevel{flip, QStringLiteral("ZERO GAMMA"), 2}});
            if (s.book)
                c->layers().get<DepthHeatLayer>().ingestDepthBook(c->symbol(), book());
            c->setLastTrades({TradeTick{QStringLiteral("ES"), s.price, 2, s.price >= mid, 0}});
        }
        QMetaObject::invokeMethod(chart.get(), "onFrameTick", Qt::DirectConnection);
        QCoreApplication::sendPostedEvents(chart.get(), QEvent::UpdateRequest);
        ASSERT_TRUE(waitUntil([&] { return !chart->framePacing().isRangeAnimating(); }));
        const auto& plates = chart->layers().get<GexLevelsLayer>().plates();
        ASSERT_EQ(plates.size(), 1u);
        EXPECT_EQ(plates.front().agree > 1, s.agrees) << plates.front().agree << " agree";
        const QImage shown = window();
        EXPECT_EQ(differingPixels(shown, chart->surface().pixels().convertToFormat(QImage::Format_RGB32), shown.rect()),
                  0)
            << "the window shows the frame composed";
        const auto whole = [&](bool chromeFromImage) {
            const StrokedDashRows stroked;
            twin->frameCaches().dropChromeImage();
            dropGexEdgeMarkerPieces();
            if (chromeFromImage)
                twin->scene().renderSceneToImage();
            dropGexEdgeMarkerPieces();
            return twin->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
        };
        const int fromImage = differingPixels(shown, whole(true), shown.rect());
        const int straight = differingPixels(shown, whole(false), shown.rect());
        EXPECT_EQ(std::min(fromImage, straight), 0)
            << "the frame is the chart drawn whole (" << fromImage << " and " << straight << " pixels apart)";
    }
}

// A print leaves the gamma levels where they are: their edge markers are drawn again only where
// the frame brought the base back beneath them (the header's live readout, the time labels),
// never all of them in a frame, while a push that moves the levels draws every marker anew.
// So does a print under a resting crosshair, whose vertical line crosses every marker: the
// price's line says where it lands, and only what the two share there comes back. Every frame
// is what a twin draws whole.
TEST_F(ChartCanvasV3Test, APrintLeavesTheGammaLevelsInPlace) {
    auto chart = loadedChart(400, QSize(360, 620));
    auto twin = loadedChart(400, QSize(360, 620));
    for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
        c->view().setPointerForTest(-1, -1);
        c->show();
        ASSERT_TRUE(waitUntil([&] { return c->windowHandle() && c->windowHandle()->isExposed(); }));
        c->repaint();
    }
    const double lo = chart->view().layout().shownPriceLo, hi = chart->view().layout().shownPriceHi;
    const double low = chart->series().liveBar().formingBar().realLow,
                 high = chart->series().liveBar().formingBar().realHigh;
    const double mid = std::round((low + high) / 2 * 4) / 4;
    constexpr int kMarkers = 10;
    const auto levelsAt = [&](double shift) {
        static const char* names[] = {"CALL WALL", "PUT WALL", "ZERO GAMMA", "HVL", "MAX PAIN"};
        QList<RavozivGexLevel> levels;
        for (int i = 0; i < kMarkers / 2; ++i) {
            levels.append(RavozivGexLevel{std::round(hi) + 10 + 7 * i + shift, QString::fromLatin1(names[i]), i});
            levels.append(
                RavozivGexLevel{std::round(lo) - 10 - 7 * i + shift, QString::fromLatin1(names[4 - i]), 4 - i});
        }
        // One in view, its line across the plot and its plate at the edge.
        levels.append(RavozivGexLevel{std::round(high) + 2 + shift, QStringLiteral("HVL"), 3});
        return levels;
    };
    const auto window = [&] {
        return chart->screen()->grabWindow(chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto markersDrawn = [] { return gexEdgeMarkerPieces().made + gexEdgeMarkerPieces().laid; };
    enum class Then { Print, Levels, Pointer, OnLevel, Elsewhere, Away };
    enum class Drawn { All, Some, Any };
    const struct {
        const char* what;
        double price;
        Then then;
        Drawn drawn; // every marker anew, some of them (never all in a frame), or not counted
    } steps[] = {
        {"the levels come", mid, Then::Levels, Drawn::All},
        {"a print at the price shown", mid, Then::Print, Drawn::Some},
        {"a tick up", mid + 0.25, Then::Print, Drawn::Some},
        {"a tick down", mid - 0.25, Then::Print, Drawn::Some},
        {"the pointer in the plot, a print under it", mid, Then::Pointer, Drawn::Some},
        // While it rests there its lines cross the markers; a print brings back only the tiles
        // the price's line leaves and lands on.
        {"a print under the resting pointer", mid + 0.25, Then::Print, Drawn::Some},
        {"another under it", mid - 0.25, Then::Print, Drawn::Some},
        // A crosshair that moves comes back wherever it was, across every marker.
        {"the pointer on the level's line, a print under it", mid, Then::OnLevel, Drawn::Any},
        {"a print with the pointer on the level's line", mid + 0.25, Then::Print, Drawn::Some},
        {"the pointer moves on between prints", mid - 0.25, Then::Elsewhere, Drawn::Any},
        {"a print after it moved", mid, Then::Print, Drawn::Some},
        {"the pointer leaves", mid, Then::Away, Drawn::Any},
        {"a print once it left", mid - 0.25, Then::Print, Drawn::Some},
        {"the levels move a tick", mid + 0.25, Then::Levels, Drawn::All},
        // The frame after the levels moved may draw them once more in full.
        {"a print after them", mid, Then::Print, Drawn::Any},
        {"another print", mid - 0.25, Then::Print, Drawn::Some},
        {"and another", mid + 0.25, Then::Print, Drawn::Some},
    };
    double shift = 0;
    // The level in view's line, where the pointer rests on it.
    const auto levelY = [&] { return chart->view().priceMapper().priceToY(std::round(high) + 2 + shift); };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.then == Then::Levels)
            shift = shift == 0 ? 0.25 : 0;
        // The chart's frames alone are counted: the twin draws its own when it is fed.
        const uint64_t before = markersDrawn(), asked = chart->framePacing().framesRequested();
        uint64_t drawn = 0;
        for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
            if (s.then == Then::Levels)
                c->layers().get<ChartGexData>().setLevels(levelsAt(shift));
            const bool pointer =
                s.then == Then::Pointer || s.then == Then::OnLevel || s.then == Then::Elsewhere || s.then == Then::Away;
            if (s.then == Then::Pointer)
                c->view().setPointerForTest(180, 300);
            if (s.then == Then::OnLevel)
                c->view().setPointerForTest(150, int(std::lround(levelY())));
            if (s.then == Then::Elsewhere)
                c->view().setPointerForTest(120, 380);
            if (s.then == Then::Away)
                c->view().setPointerForTest(-1, -1);
            const TradeTickList print{TradeTick{QStringLiteral("ES"), s.price, 2, s.price >= mid, 0}};
            c->setLastTrades(print);
            if (c == chart.get()) {
                if (pointer)
                    chart->framePacing().askCursorFrame();
                QMetaObject::invokeMethod(chart.get(), "onFrameTick", Qt::DirectConnection);
                QCoreApplication::sendPostedEvents(chart.get(), QEvent::UpdateRequest);
                drawn = markersDrawn() - before;
            }
        }
        const uint64_t frames = chart->framePacing().framesRequested() - asked;
        ASSERT_TRUE(waitUntil([&] { return !chart->framePacing().isRangeAnimating(); }));
        if (s.drawn == Drawn::All)
            EXPECT_GE(drawn, uint64_t(kMarkers)) << "every marker drawn anew";
        else if (s.drawn == Drawn::Some && frames == 0)
            EXPECT_EQ(drawn, 0u) << "no frame, no marker";
        else if (s.drawn == Drawn::Some)
            EXPECT_LT(drawn, frames * kMarkers) << "markers drawn again in " << frames << " frames of prints";
        const QImage shown = window();
        EXPECT_EQ(differingPixels(shown, chart->surface().pixels().convertToFormat(QImage::Format_RGB32), shown.rect()),
                  0)
            << "the window shows the frame composed";
        const auto whole = [&](bool chromeFromImage) {
            const StrokedDashRows stroked;
            twin->frameCaches().dropChromeImage();
            dropGexEdgeMarkerPieces();
            if (chromeFromImage)
                twin->scene().renderSceneToImage();
            dropGexEdgeMarkerPieces();
            return twin->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
        };
        const int fromImage = differingPixels(shown, whole(true), shown.rect());
        const int straight = differingPixels(shown, whole(false), shown.rect());
        EXPECT_EQ(std::min(fromImage, straight), 0)
            << "the frame is the chart drawn whole (" << fromImage << " and " << straight << " pixels apart)";
    }
}

// A trader's pointer rests in the plot most of the day. Its crosshair crosses every gamma edge
// marker, and the Trend Architect table, which follows the prints, lies by its card. A print
// under it leaves the crosshair in place and draws the markers again only where the price's line
// and the table meet them: fewer than a frame whose crosshair moves, which brings back every
// marker its lines crossed. A print that leaves the table's picture as it was leaves most of the
// table out of the frame. The table and the readouts say where they draw, and only the tiles the
// crosshair and the markers share there come back. Every frame is what a twin draws whole.
TEST_F(ChartCanvasV3Test, APrintUnderARestingCrosshairDrawsAgainOnlyTheMarkersThePriceAndTheTableMeet) {
    const i18n_testing::EnglishAfterScope english;
    auto chart = loadedChart(400, QSize(320, 600));
    auto twin = loadedChart(400, QSize(320, 600));
    ASSERT_TRUE(settleEasingTwins(*chart, *twin, true, true)) << "the table is drawn";
    const double lo = chart->view().layout().shownPriceLo, hi = chart->view().layout().shownPriceHi;
    QList<RavozivGexLevel> levels;
    static const char* names[] = {"CALL WALL", "PUT WALL", "ZERO GAMMA", "HVL", "MAX PAIN"};
    for (int i = 0; i < 10; ++i) {
        levels.append(RavozivGexLevel{std::round(hi) + 10 + 7 * i, QString::fromLatin1(names[i % 5]), i % 5});
        levels.append(
            RavozivGexLevel{std::round(lo) - 10 - 7 * i, QString::fromLatin1(names[(i + 2) % 5]), (i + 2) % 5});
    }
    levels.append(RavozivGexLevel{std::round((lo + hi) / 2) + 3, QStringLiteral("CALL WALL"), 0});
    const double low = chart->series().liveBar().formingBar().realLow,
                 high = chart->series().liveBar().formingBar().realHigh;
    const double mid = std::round((low + high) / 2 * 4) / 4;
    const auto window = [&] {
        return chart->screen()->grabWindow(chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto markersDrawn = [] { return gexEdgeMarkerPieces().made + gexEdgeMarkerPieces().laid; };
    const auto whole = [&](bool chromeFromImage) {
        const StrokedDashRows stroked;
        twin->layers().get<TrendTableLayer>().dropCache();
        twin->frameCaches().dropChromeImage();
        dropGexEdgeMarkerPieces();
        if (chromeFromImage)
            twin->scene().renderSceneToImage();
        twin->layers().get<TrendTableLayer>().dropCache();
        dropGexEdgeMarkerPieces();
        return twin->scene().renderSceneToImage().convertToFormat(QImage::Format_RGB32);
    };
    const TrendTableLayer& table = chart->layers().get<TrendTableLayer>();
    const unsigned crosshair = 1u << LiveReadoutLayer::kCrosshairPart;
    enum class Role { Other, Resting, Moved };
    const struct {
        const char* what;
        double price;
        QPoint pointer;
        Role role;
    } steps[] = {
        {"the levels come, the pointer away", mid, {-1, -1}, Role::Other},
        {"a print with the pointer away", mid + 0.25, {-1, -1}, Role::Other},
        {"the pointer comes to rest in the plot", mid, {200, 300}, Role::Other},
        {"a print under it", mid + 0.25, {200, 300}, Role::Resting},
        {"a tick down", mid, {200, 300}, Role::Resting},
        {"another", mid - 0.25, {200, 300}, Role::Resting},
        {"the pointer moves on", mid, {150, 420}, Role::Moved},
        {"a print where it rests now", mid + 0.25, {150, 420}, Role::Resting},
        {"another there", mid - 0.25, {150, 420}, Role::Resting},
        {"and back", mid, {150, 420}, Role::Resting},
    };
    std::vector<std::pair<const char*, uint64_t>> resting;
    uint64_t moved = 0;
    int tableHeld = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        const uint64_t before = markersDrawn(), redrawsBefore = table.redraws();
        QRegion asked;
        for (ChartCanvasV3* c : {chart.get(), twin.get()}) {
            if (c->view().pointer() != s.pointer)
                c->view().setPointerForTest(s.pointer.x(), s.pointer.y());
            if (&s == &steps[0])
                c->layers().get<ChartGexData>().setLevels(levels);
            c->setLastTrades({TradeTick{QStringLiteral("ES"), s.price, 2, s.price >= mid, 0}});
            if (c == chart.get()) {
                chart->framePacing().askCursorFrame();
                QMetaObject::invokeMethod(chart.get(), "onFrameTick", Qt::DirectConnection);
                asked = chart->surface().unpresented();
                QCoreApplication::sendPostedEvents(chart.get(), QEvent::UpdateRequest);
            }
        }
        const uint64_t drawn = markersDrawn() - before;
        ASSERT_TRUE(waitUntil([&] { return !chart->framePacing().isRangeAnimating(); }));
        if (s.role == Role::Moved)
            moved = drawn;
        if (s.role == Role::Resting) {
            resting.emplace_back(s.what, drawn);
            EXPECT_TRUE(chart->frameCaches().tailDamage().keptParts() & crosshair) << "the crosshair stayed in place";
            if (table.redraws() == redrawsBefore) {
                ++tableHeld;
                const QRect box = chart->studies().trendPanelRect().toAlignedRect();
                qint64 shownOfBox = 0;
                for (const QRect& r : asked.intersected(box))
                    shownOfBox += qint64(r.width()) * r.height();
                EXPECT_LT(shownOfBox, qint64(box.width()) * box.height() / 2)
                    << "a table the print left as it was is left out of the frame";
            }
        }
        const QImage shown = window();
        EXPECT_EQ(differingPixels(shown, chart->surface().pixels().convertToFormat(QImage::Format_RGB32), shown.rect()),
                  0)
            << "the window shows the frame composed";
        const int fromImage = differingPixels(shown, whole(true), shown.rect());
        const int straight = differingPixels(shown, whole(false), shown.rect());
        EXPECT_EQ(std::min(fromImage, straight), 0)
            << "the frame is the chart drawn whole (" << fromImage << " and " << straight << " pixels apart)";
    }
    ASSERT_GT(moved, 0u) << "the crosshair that moved brought its markers back";
    for (const auto& [what, drawn] : resting)
        EXPECT_LT(drawn, moved) << what << ": markers drawn again under the resting crosshair";
    EXPECT_GT(tableHeld, 0) << "some prints left the table's picture as it was";
}
