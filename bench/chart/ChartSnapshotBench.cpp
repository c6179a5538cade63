// The chart copied as a picture at twice the density: the export render that drops and rebuilds
// every cache made at the export scale, with its caption band, against the same scene rendered
// at that scale through the cache-keeping image path, and the band alone.
#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <memory>

#include "ChartBenchKit.h"
#include "chart/ChartParts.h"
#include "chart/ChartScene.h"
#include "chart/ChartSeries.h"
#include "chart/ChartSnapshot.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/EngineHandle.h"

using namespace quorvane;

namespace {

constexpr int kSnapW = 1600, kSnapH = 900, kSnapBars = 2000;

struct SnapshotBenchChart {
    EngineHandle engine;
    ChartParts* chart = nullptr;
    std::unique_ptr<QWidget> widget;
    SnapshotBenchChart() {
        chartbench::ensureApp();
        qputenv("QUORVANE_FORCE_SINGLETHREAD", "1"); // frames measured with their builds inline
        chart = partsOf(makeChart(&engine));
        widget.reset(chart->widget());
        chart->series().setNowForTest(chartbench::kLastStartSec * 1000 + 30000);
        widget->resize(kSnapW, kSnapH);
        chart->setSymbol("ES");
        chart->setTimeframe("5m");
        SnapshotStore::instance().ingestChartJson("ES", "5m", chartbench::minuteBarsPayload(kSnapBars));
        while (chart->series().barCountForTest() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        widget->show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        chart->scene().renderSceneToImage();
    }
};

SnapshotBenchChart& snapChart() {
    static SnapshotBenchChart& b = chartbench::keep<SnapshotBenchChart>();
    return b;
}

void BM_ChartSnapshotExportRatio2(benchmark::State& state) {
    SnapshotBenchChart& b = snapChart();
    const QString caption = snapshotCaption("ES", "5m", chartbench::kLastStartSec * 1000);
    for (auto _ : state) {
        const QImage shot = b.chart->scene().renderSceneAtScale(2.0f);
        benchmark::DoNotOptimize(withExportMark(shot, caption));
    }
}
BENCHMARK(BM_ChartSnapshotExportRatio2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the same scene at the same density through the path that keeps the screen caches.
void BM_ChartSceneImageRatio2(benchmark::State& state) {
    SnapshotBenchChart& b = snapChart();
    for (auto _ : state)
        benchmark::DoNotOptimize(b.chart->scene().renderSceneToImage(2.0f));
}
BENCHMARK(BM_ChartSceneImageRatio2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportMarkBandRatio2(benchmark::State& state) {
    chartbench::ensureApp();
    QImage shot(kSnapW * 2, kSnapH * 2, QImage::Format_RGB32);
    shot.fill(Qt::black);
    const QString caption = snapshotCaption("ES", "5m", chartbench::kLastStartSec * 1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(withExportMark(shot, caption));
}
BENCHMARK(BM_ExportMarkBandRatio2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
