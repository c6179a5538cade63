// The chart frame against its peer, plain QPainter drawing the same candles on a QImage of the
// same size: a cold full frame of 5,000 bars with grid, chrome and crosshair; the 60 Hz live
// path (50 prints, the frame tick's work and a paint over an unchanged base); a crosshair
// move; and rasterising the chart layer on the GUI thread against adopting a background one.
#include <QApplication>
#include <QImage>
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

} // namespace

BENCHMARK_MAIN();
