// The chart canvas with the real engine and the real build pool: the history pipeline, live
// prints, the timeframe rules, the layer caches and what ends up in the pixels.
#include "ChartTestBars.h"
#include "Sandbox.h"
#include "chart/ChartCanvasV3.h"
#include "chart/ChartTheme.h"
#include "core/Theme.h"
#include "data/SnapshotStore.h"
#include "data/WorkspaceBuildService.h"
#include "engine_bridge/EngineHandle.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkPicture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace quorvane {

// Reaches the chart's private state where a test must stand in for a part that is not there
// (a GPU host) or look at a cache directly.
class ChartCanvasV3Access {
public:
    static void setGpuActive(ChartCanvasV3& c, bool on) { c.m_gpuActive = on; }
    static void setRasterScale(ChartCanvasV3& c, float s) { c.m_rasterScale = s; }
    static sk_sp<SkImage> layerImage(const ChartCanvasV3& c) { return c.m_chartLayerImage; }
    static void setAsyncPicture(ChartCanvasV3& c) { c.m_asyncRasterPicture = c.chartLayerPicture(); }
    static void bumpHeat(ChartCanvasV3& c) { ++c.m_heatGeneration; }
    static void bumpStudyOutputs(ChartCanvasV3& c) { ++c.m_studyOutputsGeneration; }
    static void bumpPeriodLevels(ChartCanvasV3& c) { ++c.m_periodLevelsGeneration; }
};

} // namespace quorvane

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

class ChartCanvasV3Test : public ::testing::Test {
protected:
    void SetUp() override {
        SnapshotStore::instance().clear();
        WorkspaceBuildService::instance().setInlineModeForTest(true);
    }
    void TearDown() override { SnapshotStore::instance().clear(); }

    // A chart of `n` one-minute ES bars at the test clock, sized and with a frame prepared.
    std::unique_ptr<ChartCanvasV3> loadedChart(int n = 200, QSize size = QSize(900, 520)) {
        auto chart = std::make_unique<ChartCanvasV3>(&engine);
        chart->setNowForTest(kNowMs);
        chart->resize(size);
        chart->setTimeframe(QStringLiteral("1m"));
        EXPECT_TRUE(SnapshotStore::instance().ingestChartJson("ES", "1m", wavePayload(n, kLastStartSec)));
        EXPECT_TRUE(waitUntil([&] { return chart->barCountForTest() == uint64_t(n); }));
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
    EXPECT_DOUBLE_EQ(chart.tickSize(), 0.25);
    EXPECT_EQ(chart.historyKey(), "tpo");
    EXPECT_EQ(chart.windowTitle(), "Chart");
    EXPECT_EQ(chart.minimumSize(), QSize(260, 200));

    QSignalSpy symbols(&chart, &ChartCanvasV3::symbolChanged);
    QSignalSpy frames(&chart, &ChartCanvasV3::timeframeChanged);
    QSignalSpy history(&chart, &ChartCanvasV3::historyRequested);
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
    EXPECT_TRUE(chart.isLoading());
}

TEST_F(ChartCanvasV3Test, VolumeChartReadsTpoHistoryAndIdenticalPayloadBuildsNothing) {
    ChartCanvasV3 chart(&engine);
    chart.setNowForTest(kNowMs);
    const QByteArray payload = wavePayload(50, kLastStartSec);
    SnapshotStore::instance().ingestChartJson("ES", "VOL", payload);
    waitUntil([] { return false; }, 60);
    EXPECT_EQ(chart.barCountForTest(), 0u);
    SnapshotStore::instance().ingestChartJson("ES", "tpo", payload);
    ASSERT_TRUE(waitUntil([&] { return chart.barCountForTest() == 50; }));
    EXPECT_FALSE(chart.isLoading());

    const uint64_t workspaceGen = chart.workspaceGeneration();
    const uint64_t dataGen = chart.dataGeneration();
    SnapshotStore::instance().ingestChartJson("ES", "tpo", payload);
    waitUntil([] { return false; }, 60);
    EXPECT_EQ(chart.workspaceJobId(), 0u);
    EXPECT_EQ(chart.workspaceGeneration(), workspaceGen);
    EXPECT_EQ(chart.dataGeneration(), dataGen);

    // A payload that only moves the forming bar leaves the completed-bars signature alone.
    QByteArray moved = payload;
    moved.replace("\"volume\":149", "\"volume\":150");
    SnapshotStore::instance().ingestChartJson("ES", "tpo", moved);
    ASSERT_TRUE(waitUntil([&] { return chart.workspaceGeneration() > workspaceGen; }));
    EXPECT_EQ(chart.dataGeneration(), dataGen);
}

TEST_F(ChartCanvasV3Test, OnlyTheNewestJobAppliesAndADragHoldsItBack) {
    auto chart = loadedChart(60);
    // A forced rebuild supersedes the job in flight: the earlier result is never applied.
    SnapshotStore::instance().ingestChartJson("ES", "1m", wavePayload(70, kLastStartSec));
    const uint64_t superseded = chart->workspaceJobId();
    ASSERT_NE(superseded, 0u);
    chart->setSymbol("NQ");
    chart->setSymbol("ES");
    ASSERT_TRUE(waitUntil([&] { return chart->workspaceJobId() == 0 && chart->barCountForTest() == 70; }));

    // During a drag the finished build waits; the release applies it.
    chart->setDragForTest(true);
    SnapshotStore::instance().ingestChartJson("ES", "1m", wavePayload(80, kLastStartSec));
    ASSERT_TRUE(waitUntil([&] { return chart->hasPendingSnapshot(); }));
    EXPECT_EQ(chart->barCountForTest(), 70u);
    chart->setDragForTest(false);
    chart->applyPendingWorkspace();
    EXPECT_EQ(chart->barCountForTest(), 80u);
    EXPECT_FALSE(chart->hasPendingSnapshot());
}

TEST_F(ChartCanvasV3Test, OlderHistoryAtTheLeftEdgeAndPrependedBarsStayInView) {
    auto chart = loadedChart(300);
    QSignalSpy older(chart.get(), &ChartCanvasV3::olderHistoryRequested);
    Viewport& vp = chart->viewportForTest();
    vp.barWidth = 8;
    vp.visibleBars = 100;
    vp.setFirstClamped(40, 300);
    chart->computeGeometry();
    EXPECT_EQ(older.size(), 0);
    const int64_t firstSec = kLastStartSec - 299 * 60;

    // Older rows arrive in front: the same bars stay on screen (40 becomes 540).
    const QByteArray merged = wavePayload(800, kLastStartSec);
    SnapshotStore::instance().ingestChartJson("ES", "1m", merged);
    ASSERT_TRUE(waitUntil([&] { return chart->barCountForTest() == 800; }));
    chart->computeGeometry();
    EXPECT_EQ(chart->viewport().first, 540u);

    // At the oldest bar one request goes out; staying there sends nothing more.
    vp.setFirstClamped(0, 800);
    chart->computeGeometry();
    chart->computeGeometry();
    ASSERT_EQ(older.size(), 1);
    EXPECT_EQ(older.at(0).at(2).toLongLong(), kLastStartSec - 799 * 60);
    EXPECT_NE(older.at(0).at(2).toLongLong(), firstSec);
    // An empty answer stops further requests, even after leaving and coming back.
    chart->noteOlderHistoryResult(0);
    vp.setFirstClamped(60, 800);
    chart->computeGeometry();
    vp.setFirstClamped(0, 800);
    chart->computeGeometry();
    EXPECT_EQ(older.size(), 1);
}

TEST_F(ChartCanvasV3Test, PointerMovesRepaintOnlyTheCrosshairRegion) {
    auto chart = loadedChart(100, QSize(900, 520));
    chart->setPointerForTest(300, 200);
    const QRegion first = chart->cursorDamageRegion();
    EXPECT_TRUE(first.contains(QPoint(300, 400)));  // the crosshair column
    EXPECT_TRUE(first.contains(QPoint(850, 200)));  // its row and the price pill
    EXPECT_TRUE(first.contains(QPoint(600, 450)));  // the hover card below and right
    EXPECT_FALSE(first.contains(QPoint(700, 100))); // far from all of it
    chart->setPointerForTest(700, 300);
    const QRegion second = chart->cursorDamageRegion();
    EXPECT_TRUE(second.contains(QPoint(300, 400))) << "the previous position is repainted too";
    EXPECT_TRUE(second.contains(QPoint(700, 100)));
    EXPECT_FALSE(second.contains(QPoint(900, 300))) << "clipped to the widget";
    EXPECT_FALSE(second.contains(QPoint(700, 520)));
}

TEST_F(ChartCanvasV3Test, LivePollRule) {
    struct Row {
        int64_t now, tf, last, bucket;
        bool traded, due;
    };
    const int64_t t = 1749650400000;
    const int64_t b1m = (t - 1500) / 60000;
    const int64_t b1h = (t - 1500) / 3600000;
    const Row rows[] = {
        {t, 60000, 0, -1, false, true},     // never polled
        {t, 0, t - 1999, -1, false, false}, // no bar length: every 2 s
        {t, 0, t - 2000, -1, false, true},
        {t, 60000, t - 100, b1m - 1, false, true},             // a bar boundary passed
        {t, 30000, t - 1999, (t - 1500) / 30000, true, false}, // bars under 40 s with trades: 2 s
        {t, 30000, t - 2000, (t - 1500) / 30000, true, true},
        {t, 60000, t - 2999, b1m, true, false}, // one-minute chart with trades: 3 s
        {t, 60000, t - 3000, b1m, true, true},
        {t, 3600000, t - 29999, b1h, true, false}, // one-hour chart with trades: 30 s
        {t, 3600000, t - 30000, b1h, true, true},
        {t, 3600000, t - 59999, b1h, false, false}, // quiet: 60 s
        {t, 3600000, t - 60000, b1h, false, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ChartCanvasV3::livePollDue(r.now, r.tf, r.last, r.bucket, r.traded), r.due)
            << r.tf << " " << r.now - r.last;
}

TEST_F(ChartCanvasV3Test, BucketGraceAndDaylightSavingBars) {
    auto chart = loadedChart(30);
    const int64_t end = (kLastStartSec + 60) * 1000;
    struct Row {
        int64_t now;
        bool current;
    };
    for (const Row r : {Row{end + 60000, true}, Row{end + 89999, true}, Row{end + 90000, false}}) {
        chart->setNowForTest(r.now);
        EXPECT_EQ(chart->lastBarBucketIsCurrent(), r.current) << r.now - end;
    }

    // Daily bars end at the same New York wall-clock time across a daylight-saving change.
    struct Day {
        int64_t startSec; // New York midnight
        int64_t hours;
    };
    for (const Day d : {Day{1741496400, 23}, Day{1762056000, 25}, Day{1749614400, 24}}) {
        ChartCanvasV3 daily(&engine);
        daily.setNowForTest(d.startSec * 1000 + 3600000);
        daily.setTimeframe("1D");
        SnapshotStore::instance().ingestChartJson("ES", "1D", wavePayload(5, d.startSec, 86400));
        ASSERT_TRUE(waitUntil([&] { return daily.barCountForTest() == 5; }));
        EXPECT_EQ(daily.lastBarEndMs() - d.startSec * 1000, d.hours * 3600000) << d.startSec;
        EXPECT_EQ(daily.lastBarTimeSec(), d.startSec);
        SnapshotStore::instance().clear();
    }
}

TEST_F(ChartCanvasV3Test, PrintsMoveTheFormingCandle) {
    auto chart = loadedChart(120);
    const ChartTheme& theme = chart->chartTheme();
    const QImage before = chart->renderSceneToImage();
    const ChartCanvasV3::FormingBar seed = chart->formingBar();
    ASSERT_TRUE(seed.seeded);
    const float slot = chart->plotWidth() / float(chart->viewport().visibleBars);
    const int newestX = int(chart->plotLeft() + (119 - double(chart->viewport().first) + 0.5) * slot);
    const int prevX = int(newestX - slot);
    const int topBefore = topCandleRow(before, newestX - 2, newestX + 2, theme);
    ASSERT_GE(topBefore, 0);

    TradeTickList batch;
    const double high = seed.realHigh + 30; // 0.6 %: a real move, not a spike
    batch.append(TradeTick{QStringLiteral("NQ"), high + 500, 3, true, 0});
    batch.append(TradeTick{QStringLiteral("ESZ5"), high, 2, true, 0});
    batch.append(TradeTick{QStringLiteral("ES"), high - 1, 1, false, 0});
    chart->setLastTrades(batch);
    EXPECT_DOUBLE_EQ(chart->formingBar().realHigh, high);
    EXPECT_DOUBLE_EQ(chart->formingBar().realClose, high - 1);
    EXPECT_DOUBLE_EQ(chart->formingBar().volume, seed.volume + 3);
    EXPECT_EQ(chart->tradesSincePoll(), 2);
    EXPECT_EQ(chart->tapePrints().size(), 2u);

    const QImage after = chart->renderSceneToImage();
    const int topAfter = topCandleRow(after, newestX - 2, newestX + 2, theme);
    const int topPrev = topCandleRow(after, prevX - 2, prevX + 2, theme);
    ASSERT_GE(topAfter, 0);
    EXPECT_LT(topAfter + 10, topPrev) << "the live high rises above the previous bar";
    EXPECT_NE(topAfter, topBefore);

    // A spike (9 % and far more than 200 ticks away) moves the last price, not the candle.
    const ChartCanvasV3::FormingBar held = chart->formingBar();
    chart->setLastTrade("ES", (high - 1) * 1.09, 1, true);
    EXPECT_DOUBLE_EQ(chart->lastTradePrice(), (high - 1) * 1.09);
    EXPECT_DOUBLE_EQ(chart->formingBar().realHigh, held.realHigh);
    EXPECT_DOUBLE_EQ(chart->formingBar().realClose, held.realClose);
    // The next print near the spike folds normally.
    chart->setLastTrade("ES", (high - 1) * 1.09 + 0.25, 1, true);
    EXPECT_DOUBLE_EQ(chart->formingBar().realHigh, (high - 1) * 1.09 + 0.25);
}

TEST_F(ChartCanvasV3Test, PrintsKeepTheirOwnTimeAndTheGateShuts) {
    auto chart = loadedChart(40);
    const double seedHigh = chart->formingBar().realHigh;
    const int64_t start = kLastStartSec * 1000;
    // A backlog after a reconnect: a print from the bar before and one from the next bucket
    // go on the tape at their own times but do not stretch the newest bar.
    TradeTickList backlog;
    backlog.append(TradeTick{"ES", seedHigh + 5, 1, true, (start - 20000) * 1000});
    backlog.append(TradeTick{"ES", seedHigh + 6, 1, true, (start + 61000) * 1000});
    backlog.append(TradeTick{"ES", seedHigh + 2, 1, true, (start + 10000) * 1000});
    chart->setLastTrades(backlog);
    ASSERT_EQ(chart->tapePrints().size(), 3u);
    EXPECT_EQ(chart->tapePrints()[0].time, start - 20000);
    EXPECT_EQ(chart->tapePrints()[1].time, start + 61000);
    EXPECT_DOUBLE_EQ(chart->formingBar().realHigh, seedHigh + 2);
    EXPECT_DOUBLE_EQ(chart->lastTradePrice(), seedHigh + 2);

    // Ninety seconds after the bucket ends prints stop folding even without a new payload.
    chart->setNowForTest(start + 60000 + 90000);
    chart->setLastTrade("ES", seedHigh + 3, 1, true);
    EXPECT_FALSE(chart->liveFoldGate());
    EXPECT_DOUBLE_EQ(chart->formingBar().realHigh, seedHigh + 2);
    EXPECT_DOUBLE_EQ(chart->lastTradePrice(), seedHigh + 3);
}

TEST_F(ChartCanvasV3Test, TapeRingKeepsTheNewest16384Prints) {
    ChartCanvasV3 chart(&engine);
    for (int i = 1; i <= ChartCanvasV3::kTapeCapacity + 1; ++i)
        chart.recordTapePrint(int64_t(i), 100.0 + i, 1, i % 2);
    chart.recordTapePrint(0, 1, 1, true); // no time: dropped
    ASSERT_EQ(int(chart.tapePrints().size()), ChartCanvasV3::kTapeCapacity);
    EXPECT_TRUE(chart.tapeWrapped());
    EXPECT_EQ(chart.tapeHead(), 1);
    EXPECT_EQ(chart.tapePrints()[0].time, ChartCanvasV3::kTapeCapacity + 1);
    EXPECT_EQ(chart.tapeOldestMs(), 2);
}

// Every change of what lies below the scene tail must reach the screen: a base composed
// before the change is never reused under a fresh tail.
TEST_F(ChartCanvasV3Test, StateChangesReachThePixels) {
    auto chart = loadedChart(150);
    chart->setPointerForTest(400, 250);
    struct Row {
        const char* what;
        std::function<void(ChartCanvasV3&)> change;
        bool visible;
    };
    const Row rows[] = {
        {"theme", [](ChartCanvasV3& c) { c.setChartTheme(*ChartTheme::preset("classic")); }, true},
        {"candle style", [](ChartCanvasV3& c) { c.setCandleStyle(ChartCanvasV3::HeikinAshi); }, true},
        {"inverted scale", [](ChartCanvasV3& c) { c.setPriceScaleInverted(true); }, true},
        {"line chart", [](ChartCanvasV3& c) { c.setChartType(ChartCanvasV3::ChartType::Line); }, true},
        {"completed bars",
         [](ChartCanvasV3& c) {
             SnapshotStore::instance().ingestChartJson("ES", "1m", wavePayload(150, kLastStartSec, 60, 5003.0));
             waitUntil([&] { return c.workspaceJobId() == 0; });
         },
         true},
        {"study outputs", [](ChartCanvasV3& c) { ChartCanvasV3Access::bumpStudyOutputs(c); }, false},
        {"heat", [](ChartCanvasV3& c) { ChartCanvasV3Access::bumpHeat(c); }, false},
        {"period levels", [](ChartCanvasV3& c) { ChartCanvasV3Access::bumpPeriodLevels(c); }, false},
        {"dropped layer", [](ChartCanvasV3& c) { c.invalidateLayer(); }, false},
    };
    chart->show();
    for (const Row& r : rows) {
        const QImage before = chart->grab().toImage();
        const uint64_t key = chart->baseKey();
        r.change(*chart);
        chart->prepareFrame();
        const QImage after = chart->grab().toImage();
        EXPECT_NE(chart->baseKey(), key) << r.what;
        if (r.visible) {
            EXPECT_GT(differingPixels(before, after, QRect(8, 50, 800, 400)), 100) << r.what;
        }
    }
}

TEST_F(ChartCanvasV3Test, BackgroundRasterMatchesSyncAndStaleOnesAreDiscarded) {
    auto chart = loadedChart(150);
    chart->renderSceneToImage(); // records the layer and rasterises it on the GUI thread
    const sk_sp<SkImage> sync = ChartCanvasV3Access::layerImage(*chart);
    ASSERT_TRUE(sync);
    ASSERT_TRUE(chart->asyncChartRasterEligible());

    ChartCanvasV3Access::setAsyncPicture(*chart);
    chart->startAsyncChartRaster();
    ASSERT_TRUE(waitUntil([&] { return chart->adoptedImages() == 1; }));
    const sk_sp<SkImage> async = ChartCanvasV3Access::layerImage(*chart);
    ASSERT_TRUE(async);
    EXPECT_EQ(differingPixels(sync->qimage(), async->qimage(), sync->qimage().rect()), 0);

    // A raster that lands after the view was scrolled is dropped, and so is the image.
    ChartCanvasV3Access::setAsyncPicture(*chart);
    chart->startAsyncChartRaster();
    chart->viewportForTest().barWidth = 12;
    chart->viewportForTest().setFirstClamped(40, chart->barCountForTest());
    chart->computeGeometry();
    ASSERT_TRUE(waitUntil([&] { return !chart->asyncRasterInFlight(); }));
    EXPECT_EQ(chart->adoptedImages(), 1u);
    EXPECT_FALSE(chart->hasChartLayerImage());
}

TEST_F(ChartCanvasV3Test, ChartDestroyedWhileItsRasterRuns) {
    auto chart = loadedChart(150);
    chart->renderSceneToImage();
    ChartCanvasV3Access::setAsyncPicture(*chart);
    chart->startAsyncChartRaster();
    chart.reset();
    QThreadPool::globalInstance()->waitForDone(3000);
    QCoreApplication::processEvents();
    SUCCEED();
}

TEST_F(ChartCanvasV3Test, HalfBarScrollLinesUpAtDeviceScaleTwo) {
    auto chart = loadedChart(400);
    Viewport& vp = chart->viewportForTest();
    vp.barWidth = 12;
    vp.visibleBars = 69;
    vp.setFirstClamped(10.5, chart->barCountForTest());
    ChartCanvasV3Access::setRasterScale(*chart, 2.0f);
    const QImage viaImage = chart->renderSceneToImage(2.0f);
    EXPECT_EQ(chart->scrollShiftPx(), -6);
    ASSERT_TRUE(chart->hasChartLayerImage());
    // The same frame drawn from the picture (as during a drag) puts every candle in the same place.
    chart->setDragForTest(true);
    const QImage viaPicture = chart->renderSceneToImage(2.0f);
    const QRect plot(int(chart->plotLeft() * 2), int(chart->plotTop() * 2) + 4, int(chart->plotWidth() * 2),
                     int(chart->plotHeight() * 2) - 8);
    EXPECT_LT(differingPixels(viaImage, viaPicture, plot), plot.width() * plot.height() / 500);
}

TEST_F(ChartCanvasV3Test, GpuRevertComposesTheWholeFrameAgain) {
    auto chart = loadedChart(100);
    chart->setPointerForTest(300, 200);
    chart->show();
    chart->grab();
    ASSERT_NE(chart->baseKey(), 0u);
    ChartCanvasV3Access::setGpuActive(*chart, true);
    chart->onGpuUnavailable();
    EXPECT_FALSE(chart->isGpuActive());
    EXPECT_EQ(chart->baseKey(), 0u);
    EXPECT_EQ(chart->frameHash(), 0u);
    EXPECT_FALSE(chart->hasBaseSnapshot());
}

TEST_F(ChartCanvasV3Test, GpuStartRefusedHeadlessAndTheCrashFlagOnClose) {
    sandbox.setEnv("QUORVANE_GPU", "1");
    {
        ChartCanvasV3 chart(&engine);
        chart.resize(400, 300);
        chart.show();
        chart.maybeStartGpuRender();
        EXPECT_FALSE(chart.isGpuActive());
        EXPECT_EQ(chart.gpuHost(), nullptr);
    }
    EXPECT_FALSE(QSettings().contains("render/gpu_init_crashed"));

    QSettings().setValue("render/gpu_init_crashed", true);
    { ChartCanvasV3 cpu(&engine); }
    EXPECT_TRUE(QSettings().value("render/gpu_init_crashed").toBool());
    {
        ChartCanvasV3 gpu(&engine);
        ChartCanvasV3Access::setGpuActive(gpu, true);
    }
    EXPECT_FALSE(QSettings().value("render/gpu_init_crashed").toBool());
}

TEST_F(ChartCanvasV3Test, EsChartInDarkAndLight) {
    auto chart = loadedChart(180, QSize(1000, 560));
    chart->setPointerForTest(620, 300);
    chart->setLastTrade("ES", chart->formingBar().realClose + 1.25, 2, true);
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
        const QImage img = chart->renderSceneToImage();
        const QString dir = qEnvironmentVariable("QUORVANE_CHART_SHOT_DIR");
        if (!dir.isEmpty())
            img.save(QDir(dir).filePath(QStringLiteral("es-chart-%1.png").arg(s.name)));
        const QRect plot(int(chart->plotLeft()), int(chart->plotTop()), int(chart->plotWidth()),
                         int(chart->plotHeight()));
        EXPECT_GT(countColor(img, plot, s.theme.up), 200) << s.name;
        EXPECT_GT(countColor(img, plot, s.theme.down), 200) << s.name;
        EXPECT_EQ(px(img, 300, 549) | 0xFF000000u, s.theme.bg | 0xFF000000u) << s.name;   // time axis band
        EXPECT_EQ(px(img, 5, 10) | 0xFF000000u, s.theme.bgPanel | 0xFF000000u) << s.name; // title bar
    }
}

TEST_F(ChartCanvasV3Test, LineAreaAndBaselineSeries) {
    auto chart = loadedChart(150);
    const ChartTheme& t = chart->chartTheme();
    chart->prepareFrame();
    const QRect plot(int(chart->plotLeft()) + 2, int(chart->plotTop()) + 2, int(chart->plotWidth()) - 4,
                     int(chart->plotHeight()) - 4);
    const auto lit = [&](const QImage& img) {
        int n = 0;
        for (int y = plot.top(); y <= plot.bottom(); y += 2)
            for (int x = plot.left(); x <= plot.right(); x += 2)
                n += (img.pixel(x, y) | 0xFF000000u) != (t.bg | 0xFF000000u);
        return n;
    };
    chart->setChartType(ChartCanvasV3::ChartType::Line);
    const QImage line = chart->renderSceneToImage();
    chart->setChartType(ChartCanvasV3::ChartType::Area);
    const QImage area = chart->renderSceneToImage();
    chart->setChartType(ChartCanvasV3::ChartType::Baseline);
    const QImage baseline = chart->renderSceneToImage();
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
    const QImage img = chart.renderSceneToImage();
    const ChartTheme& t = chart.chartTheme();
    // Text in the middle, nothing drawn from bars.
    EXPECT_GT(img.width(), 0);
    int lit = 0;
    for (int x = 150; x < 450; ++x)
        for (int y = 185; y < 202; ++y)
            lit += (img.pixel(x, y) | 0xFF000000u) != (t.bg | 0xFF000000u);
    EXPECT_GT(lit, 20);
}
