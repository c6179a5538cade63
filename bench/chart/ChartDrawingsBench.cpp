// Drawings on the chart: a frame with 200 drawings of mixed kinds against the same frame without
// them (a cold frame and the per-frame scene tail of a crosshair move), and the hit test a
// pointer move runs over the 200 drawings' painted parts.
#include "chart/ChartFramePacing.h"
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "ChartBenchKit.h"
#include "chart/OwnedChart.h"
#include "chart/ChartScene.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"
#include "chart/ChartDrawingTools.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/EngineHandle.h"

using namespace quorvane;

namespace {

constexpr int kDrwW = 1600, kDrwH = 900, kDrwBars = 2000;

// 200 drawings cycling through every kind (or all of one kind), spread over the visible bars and
// prices.
QList<LevelObject> drwMixed(const ChartParts& chart, int n, int onlyKind = -1) {
    QList<LevelObject> out;
    const double lo = chart.view().layout().shownPriceLo, hi = chart.view().layout().shownPriceHi;
    const uint64_t first = chart.view().layout().visibleFirst, count = chart.view().layout().visibleCount;
    const int64_t t0 = (chartbench::kLastStartSec - int64_t(kDrwBars - 1) * 60) * 1000;
    const auto timeOf = [&](uint64_t row) { return t0 + int64_t(row) * 60000; };
    for (int i = 0; i < n; ++i) {
        LevelObject o;
        o.id = i + 1;
        o.symbol = "ES";
        o.kind = LevelKind(onlyKind >= 0 ? onlyKind : i % 15);
        const double f = double(i % 37) / 37.0;
        o.price1 = std::round((lo + (hi - lo) * (0.1 + 0.8 * f)) * 4) / 4;
        o.price2 = o.price1 - 6;
        o.price3 = o.price1 + 12;
        const uint64_t a = first + uint64_t(i * 7) % std::max<uint64_t>(count - 40, 1);
        o.t1Ms = timeOf(a);
        o.t2Ms = timeOf(a + 20);
        o.t3Ms = timeOf(a + 30);
        o.lineStyle = i % 3;
        o.colorIndex = 2 + i % 10;
        if (o.kind == LevelKind::Text)
            o.note = "note";
        if (o.kind == LevelKind::ZigZag)
            o.paramsJson = "{\"reversalPct\":3.0,\"depth\":3}";
        out.append(o);
    }
    return out;
}

struct DrawingBenchChart {
    EngineHandle engine;
    std::unique_ptr<OwnedChart> chartOwner;
    ChartParts* chart = nullptr;
    QList<LevelObject> drawings;
    DrawingBenchChart() {
        chartbench::ensureApp();
        qputenv("QUORVANE_FORCE_SINGLETHREAD", "1"); // frames measured with their builds inline
        chartOwner = std::make_unique<OwnedChart>(&engine);
        chart = chartOwner->get();
        chart->series().setNowForTest(chartbench::kLastStartSec * 1000 + 30000);
        chart->widget()->resize(kDrwW, kDrwH);
        chart->setSymbol("ES");
        chart->setTimeframe("1m");
        chart->setEditsLevels(true);
        SnapshotStore::instance().ingestChartJson("ES", "1m", chartbench::minuteBarsPayload(kDrwBars));
        while (chart->series().barCountForTest() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        chart->view().setPointerForTest(900, 400);
        chart->widget()->show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        chart->scene().renderSceneToImage();
        drawings = drwMixed(*chart, 200);
    }
    void setDrawn(bool on) { chart->drawings().setLevels(on ? drawings : QList<LevelObject>{}); }
};

DrawingBenchChart& drwChart() {
    static DrawingBenchChart& b = chartbench::keep<DrawingBenchChart>();
    return b;
}

void BM_ChartColdFrameWith200Drawings(benchmark::State& state) {
    DrawingBenchChart& b = drwChart();
    b.setDrawn(state.range(0) != 0);
    for (auto _ : state) {
        b.chart->series().invalidateData();
        benchmark::DoNotOptimize(b.chart->scene().renderSceneToImage());
    }
    b.setDrawn(false);
}
BENCHMARK(BM_ChartColdFrameWith200Drawings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same cold frame painted on the window's own surface. The image render above takes a fresh
// buffer each time, and once a frame outlasts the allocator's purge delay every page of it
// faults in again; the window keeps its surface, so this is the frame the trader waits for.
void BM_ChartScreenColdFrameWith200Drawings(benchmark::State& state) {
    DrawingBenchChart& b = drwChart();
    b.setDrawn(state.range(0) != 0);
    for (auto _ : state) {
        b.chart->series().invalidateData();
        b.chart->widget()->repaint();
    }
    b.setDrawn(false);
}
BENCHMARK(BM_ChartScreenColdFrameWith200Drawings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 200 drawings all of one kind (the argument is the kind), to find which kind a slow frame owes
// its time to.
void BM_ChartScreenColdFrame200OfOneKind(benchmark::State& state) {
    DrawingBenchChart& b = drwChart();
    b.chart->drawings().setLevels(drwMixed(*b.chart, 200, int(state.range(0))));
    for (auto _ : state) {
        b.chart->series().invalidateData();
        b.chart->widget()->repaint();
    }
    b.setDrawn(false);
}
BENCHMARK(BM_ChartScreenColdFrame200OfOneKind)->DenseRange(0, 14)->Unit(benchmark::kMillisecond)->UseRealTime();

// A trade batch that moves the forming candle under the drawings, painted on the window.
void BM_ChartLivePathWith200Drawings(benchmark::State& state) {
    DrawingBenchChart& b = drwChart();
    b.setDrawn(state.range(0) != 0);
    TradeTickList batch;
    for (int i = 0; i < 50; ++i)
        batch.append(TradeTick{QStringLiteral("ES"), 0, 1, i % 2 == 0, 0});
    const double price = b.chart->series().liveBar().formingBar().realClose;
    int step = 0;
    for (auto _ : state) {
        for (TradeTick& t : batch)
            t.price = price + 0.25 * ((step++ % 8) - 4);
        b.chart->setLastTrades(batch);
        b.chart->widget()->repaint();
    }
    b.setDrawn(false);
}
BENCHMARK(BM_ChartLivePathWith200Drawings)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The scene tail runs on every crosshair move; the drawings are painted there.
void BM_ChartCrosshairMoveWith200Drawings(benchmark::State& state) {
    DrawingBenchChart& b = drwChart();
    b.setDrawn(state.range(0) != 0);
    b.chart->widget()->repaint();
    int x = 200;
    for (auto _ : state) {
        x = x >= 1400 ? 200 : x + 7;
        b.chart->view().setPointerForTest(x, 420);
        b.chart->widget()->repaint(b.chart->framePacing().cursorDamageRegion());
    }
    b.setDrawn(false);
}
BENCHMARK(BM_ChartCrosshairMoveWith200Drawings)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LevelHitTest200Drawings(benchmark::State& state) {
    DrawingBenchChart& b = drwChart();
    b.setDrawn(true);
    b.chart->scene().renderSceneToImage();
    int x = 20, y = 60;
    int part = 0;
    for (auto _ : state) {
        x = x >= 1500 ? 20 : x + 3;
        y = y >= 850 ? 60 : y + 2;
        benchmark::DoNotOptimize(b.chart->drawings().levelHitTest(QPointF(x, y), part));
    }
    state.counters["hit_records"] = double(b.chart->drawings().levelHits().size());
    b.setDrawn(false);
}
BENCHMARK(BM_LevelHitTest200Drawings)->Unit(benchmark::kNanosecond);

} // namespace
