// The chart with its market overlays against the same chart bare: a full frame of 5,000 candles
// with the depth heat (2,048 prices with three episodes each), the visible and session profiles,
// the gamma ladder and levels, the cluster bubbles and the session box; the live path of 50
// prints and a paint; ingesting a depth book of 5,000 prices into a full heat table (the
// eviction scan) against a 100-price book; and recording the heat picture at 2,048 prices.
#include "chart/ChartFramePacing.h"
#include "chart/ChartGexData.h"
#include "chart/SessionStatsLayer.h"
#include "chart/ChartLayerList.h"
#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>
#include <QJsonArray>
#include <QJsonObject>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "ChartBenchKit.h"
#include "chart/OwnedChart.h"
#include "chart/ChartView.h"
#include "chart/ChartScene.h"
#include "chart/ChartSeries.h"
#include "chart/ClusterBubblesLayer.h"
#include "chart/DepthHeatLayer.h"
#include "chart/VolumeProfileLayer.h"
#include "data/DepthBook.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/EngineHandle.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPicture.h"

using namespace quorvane;

namespace {

constexpr int kOvW = 1600, kOvH = 900, kOvBars = 5000;
// The clock is pinned 30 seconds after the last candle's start, so that one-minute candle is half
// way through and still forming when the live cases send it prints.
constexpr int64_t kOvNowMs = chartbench::kLastStartSec * 1000 + 30000;

// One chart set up for measuring, with or without overlays. The engine is declared ahead of the
// owner because members are destroyed in reverse order: the chart, which was given the engine's
// address, goes first. The plain chart pointer is borrowed from the owner.
struct OverlayChart {
    EngineHandle engine;
    std::unique_ptr<OwnedChart> chartOwner;
    ChartParts* chart = nullptr;
    explicit OverlayChart(bool overlays) {
        chartbench::ensureApp();
        qputenv("QUORVANE_FORCE_SINGLETHREAD", "1"); // frames measured with their builds inline
        chartOwner = std::make_unique<OwnedChart>(&engine);
        chart = chartOwner->get();
        chart->series().setNowForTest(kOvNowMs);
        chart->widget()->resize(kOvW, kOvH);
        chart->setTimeframe("1m");
        SnapshotStore::instance().ingestChartJson("ES", "1m", chartbench::minuteBarsPayload(kOvBars));
        // The bars can reach the series after the ingest call has returned, so events are pumped
        // until some are there.
        while (chart->series().barCountForTest() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // 1,528 candles at one pixel each fill 1,528 of the 1,600 pixels, so a frame shows a
        // little under a third of the 5,000 bars.
        Viewport& vp = chart->view().viewportToMove();
        vp.barWidth = 1.0f;
        vp.visibleBars = 1528;
        chart->view().setPointerForTest(900, 400);
        chart->widget()->show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // addOverlays spreads its data over the price range the layout shows, so a frame is
        // prepared first, with the bars and viewport already in place.
        chart->scene().prepareFrame();
        if (overlays)
            addOverlays();
        else
            removeOverlays();
        // Both paths the cases time, the widget's repaint and the render to an image, run once
        // here, which keeps their first-use costs out of the loops.
        chart->widget()->repaint();
        chart->scene().renderSceneToImage();
    }
    void removeOverlays() {
        chart->layers().get<VolumeProfileLayer>().setVisibleEnabled(false);
        chart->layers().get<ClusterBubblesLayer>().setEnabled(false);
        chart->layers().get<SessionStatsLayer>().setEnabled(false);
        chart->layers().get<ChartGexData>().setLadderEnabled(false);
        chart->layers().get<DepthHeatLayer>().setEnabled(false);
    }
    // The made-up data is derived from the shown range rather than from fixed prices, so it lands
    // on screen wherever the bars lie.
    void addOverlays() {
        const double lo = chart->view().layout().shownPriceLo, hi = chart->view().layout().shownPriceHi;
        chart->layers().get<DepthHeatLayer>().seedHeatHistory(chartbench::heatSeeds(lo, hi, kOvNowMs));
        chart->layers().get<VolumeProfileLayer>().setSessionsEnabled(true);
        QList<GexStrike> strikes;
        // About 60 strikes whatever the range: 300 points give a step of 5. A range under 30 would
        // round to 0 and make the division below one by zero, hence the minimum of 1.
        const double step = std::max(1.0, std::round((hi - lo) / 60));
        // Starts on the multiple of the step at or below the lowest shown price: with a step of 5,
        // a low of 5012 starts at 5010.
        for (double k = std::floor(lo / step) * step; k <= hi; k += step)
            strikes.append(GexStrike{.strike = k,
                                     .netGex = 1e8 * std::sin(k),
                                     .callGex = 2e8 * std::abs(std::cos(k)),
                                     .putGex = -1.5e8 * std::abs(std::sin(k * 0.7)),
                                     .callGexVol = 5e7,
                                     .putGexVol = -4e7});
        chart->layers().get<ChartGexData>().setStrikes(strikes);
        const double mid = (lo + hi) / 2;
        // For a range of 5000 to 5100 the levels fall at 5080, 5020, 5050 and 5120. The last is
        // above the shown prices, so the set includes one level outside the range.
        chart->layers().get<ChartGexData>().setLevels({RavozivGexLevel{mid + 0.3 * (hi - lo), "CALL WALL", 0},
                                                       RavozivGexLevel{mid - 0.3 * (hi - lo), "PUT WALL", 1},
                                                       RavozivGexLevel{mid, "GEX FLIP", 2},
                                                       RavozivGexLevel{hi + 20, "MAX PAIN", 3}});
        chart->scene().prepareFrame();
    }
};

// Built on the first call and then shared by every case that asks for it, so what one case leaves
// behind, such as a moved forming bar, is there for the next.
OverlayChart& overlayChart() {
    static OverlayChart& c = chartbench::keep<OverlayChart>(true);
    return c;
}

OverlayChart& bareChart() {
    static OverlayChart& c = chartbench::keep<OverlayChart>(false);
    return c;
}

// The data is marked as changed before each render; without that, later passes could reuse what
// the first one built.
void BM_OverlayFullFrame(benchmark::State& state) {
    OverlayChart& c = overlayChart();
    for (auto _ : state) {
        c.chart->series().invalidateData();
        benchmark::DoNotOptimize(c.chart->scene().renderSceneToImage());
    }
}
BENCHMARK(BM_OverlayFullFrame)->Unit(benchmark::kMillisecond);

void BM_OverlayPeerBareFrame(benchmark::State& state) {
    OverlayChart& c = bareChart();
    for (auto _ : state) {
        c.chart->series().invalidateData();
        benchmark::DoNotOptimize(c.chart->scene().renderSceneToImage());
    }
}
BENCHMARK(BM_OverlayPeerBareFrame)->Unit(benchmark::kMillisecond);

void liveUpdate(benchmark::State& state, OverlayChart& c) {
    TradeTickList batch;
    for (int i = 0; i < 50; ++i)
        batch.append(TradeTick{QStringLiteral("ES"), 0, 1, i % 2 == 0, 0});
    // Read once before the loop. The prints move the forming close, so reading it on each pass
    // would let the price drift.
    const double price = c.chart->series().liveBar().formingBar().realClose;
    int step = 0;
    for (auto _ : state) {
        // Offsets run from -1.00 to +0.75 in quarter steps. As 50 is not a multiple of 8,
        // successive passes end on -0.75, -0.25, +0.25 and +0.75, so the last price differs from
        // the pass before.
        for (TradeTick& t : batch)
            t.price = price + 0.25 * ((step++ % 8) - 4);
        c.chart->setLastTrades(batch);
        // repaint() paints before it returns, so the paint falls inside the timed pass; update()
        // would only queue it.
        c.chart->widget()->repaint();
    }
}

void BM_OverlayLiveUpdate(benchmark::State& state) { liveUpdate(state, overlayChart()); }
BENCHMARK(BM_OverlayLiveUpdate)->Unit(benchmark::kMicrosecond);

void BM_OverlayPeerBareLiveUpdate(benchmark::State& state) { liveUpdate(state, bareChart()); }
BENCHMARK(BM_OverlayPeerBareLiveUpdate)->Unit(benchmark::kMicrosecond);

// The frame tick's own handler, the slot the chart's timer runs.
void frameTick(ChartParts& chart) { QMetaObject::invokeMethod(chart.widget(), "onFrameTick", Qt::DirectConnection); }

// The live path as a trader's screen runs it: 50 prints, the frame tick (which composes the frame
// and asks Qt for the changed part) and the paint that shows it, instead of a repaint of the
// whole widget, which the cases above force and the tick never asks for.
void liveTick(benchmark::State& state, OverlayChart& c) {
    TradeTickList batch;
    for (int i = 0; i < 50; ++i)
        batch.append(TradeTick{QStringLiteral("ES"), 0, 1, i % 2 == 0, 0});
    const double price = c.chart->series().liveBar().formingBar().realClose;
    // Qt posts the update request to the top-level window, not to the child that asked for it.
    QWidget* window = c.chart->widget()->window();
    // The blit count runs on over the chart's life, so the counter below needs this starting
    // value.
    const uint64_t blitsBefore = c.chart->framePacing().perfStats().blits;
    int step = 0;
    for (auto _ : state) {
        for (TradeTick& t : batch)
            t.price = price + 0.25 * ((step++ % 8) - 4);
        c.chart->setLastTrades(batch);
        frameTick(*c.chart);
        // Delivers only the paint request the tick has just posted. It has to follow the tick, or
        // each paint would show the update before.
        QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    }
    // Each update is shown: one paint an update.
    state.counters["paints_per_update"] =
        double(c.chart->framePacing().perfStats().blits - blitsBefore) / double(std::max<int64_t>(state.iterations(), 1));
}

void BM_OverlayLiveTick(benchmark::State& state) { liveTick(state, overlayChart()); }
BENCHMARK(BM_OverlayLiveTick)->Unit(benchmark::kMicrosecond);

void BM_OverlayPeerBareLiveTick(benchmark::State& state) { liveTick(state, bareChart()); }
BENCHMARK(BM_OverlayPeerBareLiveTick)->Unit(benchmark::kMicrosecond);

// A full table, then books whose prices are all new: every ingest inserts and evicts.
void BM_HeatIngest(benchmark::State& state) {
    chartbench::ensureApp();
    EngineHandle engine;
    // A chart of its own, so the flood of prices does not reach the heat table of the shared
    // overlay chart.
    OwnedChart chart(&engine);
    chart->setSymbol("ES");
    chart->series().setNowForTest(kOvNowMs);
    const int levels = int(state.range(0));
    // These prices run from 1000.00 to 1511.75, below the 2000 where the timed books start, so no
    // timed price is already in the table.
    auto fill = std::make_shared<DepthBook>();
    for (int i = 0; i < 2048; ++i)
        fill->bids.append({1000.0 + 0.25 * i, uint32_t(50 + i % 100)});
    chart->layers().get<DepthHeatLayer>().ingestDepthBook("ES", fill);
    double base = 2000;
    for (auto _ : state) {
        // Building the book is kept out of the measured time.
        state.PauseTiming();
        auto book = std::make_shared<DepthBook>();
        for (int i = 0; i < levels; ++i)
            (i % 2 ? book->asks : book->bids).append({base + 0.25 * i, uint32_t(10 + (i * 13) % 500)});
        // Moves past the book just built: 5,000 prices from 2000.00 end at 3249.75, and the next
        // book starts at 3250.00, so no price comes twice.
        base += 0.25 * levels;
        state.ResumeTiming();
        chart->layers().get<DepthHeatLayer>().ingestDepthBook("ES", book);
    }
    state.counters["levels"] = double(chart->layers().get<DepthHeatLayer>().heatLevels().size());
}
BENCHMARK(BM_HeatIngest)->Arg(5000)->Arg(100)->Unit(benchmark::kMillisecond);

// Recording stores the draw commands without rasterising them, so this times the layer's walk over
// its levels and not the filling of pixels. The mapper can be made once because nothing in the
// loop moves the view.
void BM_HeatPictureRecord(benchmark::State& state) {
    OverlayChart& c = overlayChart();
    const CoordinateMapper m =
        c.chart->view().mapperFor(c.chart->view().layout().viewport, c.chart->view().layout().shownPriceLo,
                                  c.chart->view().layout().shownPriceHi);
    for (auto _ : state) {
        SkPictureRecorder recorder;
        SkCanvas* canvas = recorder.beginRecording(SkRect::MakeWH(kOvW, kOvH));
        c.chart->layers().get<DepthHeatLayer>().drawHeatmap(canvas, m, c.chart->view().layout().shownPriceLo,
                                                            c.chart->view().layout().shownPriceHi);
        benchmark::DoNotOptimize(recorder.finishRecordingAsPicture());
    }
    state.counters["levels"] = double(c.chart->layers().get<DepthHeatLayer>().heatLevels().size());
}
BENCHMARK(BM_HeatPictureRecord)->Unit(benchmark::kMillisecond);

} // namespace
