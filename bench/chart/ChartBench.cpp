// The chart frame against its peer, plain QPainter drawing the same candles on a QImage of the
// same size: a cold full frame of 5,000 bars with grid, chrome and crosshair; the 60 Hz live
// path (50 prints, the frame tick's work and a paint over an unchanged base); a crosshair
// move; rasterising the chart layer on the GUI thread against adopting a background one; and a
// drag of the chart with 200 drawings against the same drag without them.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "ChartBenchKit.h"
#include "chart/ChartCanvasV3.h"
#include "data/SnapshotStore.h"
#include "data/WorkspaceBuildService.h"
#include "engine_bridge/EngineHandle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace quorvane;

namespace {

constexpr int kW = 1600, kH = 900, kBars = 5000;

// One chart showing every one of its 5,000 bars (1 px slots) in a 1600 x 900 widget.
struct BenchChart {
    EngineHandle engine;
    std::unique_ptr<ChartCanvasV3> chart;
    BenchChart() {
        chartbench::ensureApp();
        WorkspaceBuildService::instance().setInlineModeForTest(true);
        chart = std::make_unique<ChartCanvasV3>(&engine);
        chart->setNowForTest(chartbench::kLastStartSec * 1000 + 30000);
        chart->resize(kW, kH);
        chart->setTimeframe("1m");
        SnapshotStore::instance().ingestChartJson("ES", "1m", chartbench::minuteBarsPayload(kBars));
        while (chart->barCountForTest() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Viewport& vp = chart->viewportForTest();
        vp.barWidth = 1.0f;
        vp.visibleBars = 1528;
        chart->setPointerForTest(900, 400);
        chart->show();
        // The offscreen window is exposed by the event loop; paint once so fonts, surfaces and
        // caches are warm before anything is measured.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        chart->repaint();
        chart->renderSceneToImage();
        saveShots();
    }

    // With QUORVANE_BENCH_SHOT_DIR set, the frames the cases draw are saved there first, so a
    // change made for speed can be checked to leave every pixel as it was.
    void saveShots() {
        const QString dir = qEnvironmentVariable("QUORVANE_BENCH_SHOT_DIR");
        if (dir.isEmpty())
            return;
        const auto save = [&dir](const QImage& img, const char* name) {
            img.save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
        };
        chart->invalidateData();
        save(chart->renderSceneToImage(), "cold");
        chart->repaint();
        save(chart->grab().toImage(), "screen");
        TradeTickList batch;
        for (int i = 0; i < 50; ++i)
            batch.append(
                TradeTick{QStringLiteral("ES"), chart->formingBar().realClose + 0.25 * (i % 8 - 4), 1, i % 2 == 0, 0});
        chart->setLastTrades(batch);
        chart->repaint();
        save(chart->grab().toImage(), "live");
        chart->setPointerForTest(611, 420);
        chart->repaint(chart->cursorDamageRegion());
        save(chart->grab().toImage(), "crosshair");
        chart->setChartType(ChartCanvasV3::ChartType::Area);
        save(chart->renderSceneToImage(), "area");
        chart->setChartType(ChartCanvasV3::ChartType::Candles);
        chart->setPointerForTest(900, 400);
        chart->repaint();
    }
};

BenchChart& benchChart() {
    static BenchChart b;
    return b;
}

void BM_ChartColdFrame(benchmark::State& state) {
    BenchChart& b = benchChart();
    for (auto _ : state) {
        b.chart->invalidateData();
        benchmark::DoNotOptimize(b.chart->renderSceneToImage());
    }
}
BENCHMARK(BM_ChartColdFrame)->Unit(benchmark::kMillisecond);

void BM_PeerQPainterCandles(benchmark::State& state) {
    chartbench::ensureApp();
    QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> open(kBars), high(kBars), low(kBars), close(kBars);
    double price = 5000;
    for (int i = 0; i < kBars; ++i) {
        open[size_t(i)] = price;
        price += std::round((std::sin(i * 0.37) * 3 + std::cos(i * 0.11)) * 4) / 4;
        close[size_t(i)] = price;
        high[size_t(i)] = std::max(open[size_t(i)], price) + 1.5;
        low[size_t(i)] = std::min(open[size_t(i)], price) - 1.5;
    }
    const double lo = *std::min_element(low.begin(), low.end()), hi = *std::max_element(high.begin(), high.end());
    const auto y = [&](double p) { return 50 + (hi - p) / (hi - lo) * (kH - 72); };
    for (auto _ : state) {
        QPainter p(&img);
        p.fillRect(img.rect(), QColor(2, 2, 2));
        const int first = kBars - 1528;
        for (int i = first; i < kBars; ++i) {
            const double x = 8 + (i - first) + 0.5;
            const bool up = close[size_t(i)] >= open[size_t(i)];
            const QColor c = up ? QColor(59, 130, 246) : QColor(208, 59, 59);
            p.fillRect(QRectF(x, y(high[size_t(i)]), 1, y(low[size_t(i)]) - y(high[size_t(i)])), c);
        }
        p.end();
        benchmark::DoNotOptimize(img.bits());
    }
}
BENCHMARK(BM_PeerQPainterCandles)->Unit(benchmark::kMillisecond);

void BM_ChartLivePath(benchmark::State& state) {
    BenchChart& b = benchChart();
    TradeTickList batch;
    for (int i = 0; i < 50; ++i)
        batch.append(TradeTick{QStringLiteral("ES"), 0, 1, i % 2 == 0, 0});
    double price = b.chart->formingBar().realClose;
    int step = 0;
    for (auto _ : state) {
        for (TradeTick& t : batch)
            t.price = price + 0.25 * ((step++ % 8) - 4);
        b.chart->setLastTrades(batch);
        b.chart->repaint();
    }
}
BENCHMARK(BM_ChartLivePath)->Unit(benchmark::kMicrosecond);

void BM_ChartCrosshairMove(benchmark::State& state) {
    BenchChart& b = benchChart();
    int x = 200;
    for (auto _ : state) {
        x = x >= 1400 ? 200 : x + 7;
        b.chart->setPointerForTest(x, 420);
        b.chart->repaint(b.chart->cursorDamageRegion());
    }
}
BENCHMARK(BM_ChartCrosshairMove)->Unit(benchmark::kMicrosecond);

void BM_ChartLayerSyncRaster(benchmark::State& state) {
    BenchChart& b = benchChart();
    for (auto _ : state) {
        b.chart->invalidateLayer();
        b.chart->repaint();
    }
}
BENCHMARK(BM_ChartLayerSyncRaster)->Unit(benchmark::kMillisecond);

// A line chart re-records its layer when the live price moves (the geometry stays), so the
// new layer is rasterised in the background while the old image stays on screen.
void BM_ChartLayerBackgroundAdoption(benchmark::State& state) {
    BenchChart& b = benchChart();
    b.chart->setChartType(ChartCanvasV3::ChartType::Line);
    b.chart->repaint();
    double price = b.chart->formingBar().realClose;
    int step = 0;
    for (auto _ : state) {
        const uint64_t adopted = b.chart->adoptedImages();
        b.chart->setLastTrade(QStringLiteral("ES"), price + 0.25 * ((step++ % 8) - 4), 1, true);
        b.chart->repaint();
        while (b.chart->adoptedImages() == adopted && b.chart->asyncRasterInFlight()) {
            QThreadPool::globalInstance()->waitForDone(1);
            QCoreApplication::processEvents();
        }
        b.chart->repaint();
    }
    b.chart->setChartType(ChartCanvasV3::ChartType::Candles);
}
BENCHMARK(BM_ChartLayerBackgroundAdoption)->Unit(benchmark::kMillisecond);

// A drag of the chart with 200 drawings on it against the same drag without them: each frame of
// a pan shows the painted drawings shifted instead of painting them again.
struct PanBenchChart {
    EngineHandle engine;
    std::unique_ptr<ChartCanvasV3> chart;
    QList<LevelObject> drawings;
    PanBenchChart() {
        chartbench::ensureApp();
        WorkspaceBuildService::instance().setInlineModeForTest(true);
        chart = std::make_unique<ChartCanvasV3>(&engine);
        chart->setNowForTest(chartbench::kLastStartSec * 1000 + 30000);
        chart->resize(kW, kH);
        chart->setTimeframe("1m");
        chart->levelsEnabled = true;
        SnapshotStore::instance().ingestChartJson("ES", "1m", chartbench::minuteBarsPayload(kBars));
        while (chart->barCountForTest() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Viewport& vp = chart->viewportForTest();
        vp.barWidth = 4.0f;
        vp.visibleBars = 382;
        vp.first = kBars - 382 - 200;
        chart->show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        chart->repaint();
        const double lo = chart->shownPriceLo(), hi = chart->shownPriceHi();
        const uint64_t first = chart->visibleFirst(), count = chart->visibleCount();
        const int64_t t0 = (chartbench::kLastStartSec - int64_t(kBars - 1) * 60) * 1000;
        const LevelKind kinds[] = {LevelKind::Horizontal, LevelKind::Trendline, LevelKind::Zone, LevelKind::Rect,
                                   LevelKind::Fib, LevelKind::Channel, LevelKind::Vertical, LevelKind::Arrow};
        for (int i = 0; i < 200; ++i) {
            LevelObject o;
            o.id = i + 1;
            o.symbol = "ES";
            o.kind = kinds[i % 8];
            o.price1 = std::round((lo + (hi - lo) * (0.1 + 0.8 * double(i % 37) / 37.0)) * 4) / 4;
            o.price2 = o.price1 - 6;
            o.price3 = o.price1 + 12;
            const uint64_t a = first + uint64_t(i * 7) % std::max<uint64_t>(count - 40, 1);
            o.t1Ms = t0 + int64_t(a) * 60000;
            o.t2Ms = o.t1Ms + 20 * 60000;
            o.t3Ms = o.t1Ms + 30 * 60000;
            o.colorIndex = 2 + i % 10;
            drawings.append(o);
        }
    }
    void mouse(QEvent::Type type, QPointF at) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, chart->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
        QCoreApplication::sendEvent(chart.get(), &e);
    }
};

void BM_ChartPanFrameWith200Drawings(benchmark::State& state) {
    static PanBenchChart b;
    b.chart->setLevels(state.range(0) ? b.drawings : QList<LevelObject>{});
    b.chart->repaint();
    const QPointF press(800, 450);
    b.mouse(QEvent::MouseButtonPress, press);
    int step = 0;
    for (auto _ : state) {
        // Back and forth by a few bars, so the view stays among the drawings.
        const int k = step++ % 16;
        b.mouse(QEvent::MouseMove, press + QPointF(4.0 * (k < 8 ? k : 16 - k), 0));
        b.chart->repaint();
    }
    b.mouse(QEvent::MouseButtonRelease, press);
    state.counters["shifted"] = double(b.chart->drawingsShiftedFramesForTest());
}
BENCHMARK(BM_ChartPanFrameWith200Drawings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
