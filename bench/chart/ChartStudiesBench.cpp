// The chart with studies: the cold frame of the 5,000-bar chart with two overlay studies, two
// sub-panes, session levels and a volatility cone; a study job on the build pool against
// computing the same snapshot in place; the sub-pane and legend images hit against missed at
// device scales 1 and 2; the option overlays recomputed per key against a cached redraw; and the
// live update of a chart with studies against the same update of the bare chart.
#include "chart/ChartFramePacing.h"
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "ChartBenchKit.h"
#include "chart/OwnedChart.h"
#include "chart/ChartScene.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"
#include "chart/ChartStudies.h"
#include "chart/OptionOverlaysPainter.h"
#include "chart/StudyOverlayFrame.h"
#include "chart/ChartOptionsChain.h"
#include "data/SnapshotStore.h"
#include "data/WorkspaceBuildService.h"
#include "engine_bridge/EngineHandle.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImageInfo.h"
#include "render/canvas/SkSurface.h"
#include "studies/StudyManager.h"

using namespace quorvane;

namespace {

constexpr int kStW = 1600, kStH = 900, kStBars = 5000;

QByteArray studyBenchChain() {
    QJsonArray entries;
    for (double k = 560; k <= 640; k += 1) {
        const double call = std::max(600.0 - k, 0.0) + 1, put = std::max(k - 600.0, 0.0) + 1;
        entries.append(QJsonObject{{"strike", k},
                                   {"call_bid", call},
                                   {"call_ask", call + 0.1},
                                   {"call_iv", 16.0},
                                   {"call_delta", 0.5},
                                   {"call_vega", 0.4},
                                   {"put_bid", put},
                                   {"put_ask", put + 0.1},
                                   {"put_iv", 17.0}});
    }
    return QJsonDocument(QJsonObject{{"underlying", "SPY"},
                                     {"underlying_price", 600.0},
                                     {"entries", entries},
                                     {"expiries", QJsonArray{"2026-06-19"}}})
        .toJson(QJsonDocument::Compact);
}

struct StudyBenchChart {
    EngineHandle engine;
    std::unique_ptr<OwnedChart> chartOwner;
    ChartParts* chart = nullptr;
    uint64_t rsi = 0;
    StudyBenchChart() {
        chartbench::ensureApp();
        qputenv("QUORVANE_SHOT_NO_NET", "1");
        qputenv("QUORVANE_FORCE_SINGLETHREAD", "1"); // frames measured with their builds inline
        chartOwner = std::make_unique<OwnedChart>(&engine);
        chart = chartOwner->get();
        chart->series().setNowForTest(chartbench::kLastStartSec * 1000 + 30000);
        chart->widget()->resize(kStW, kStH);
        chart->setTimeframe("1m");
        SnapshotStore::instance().ingestChartJson("ES", "1m", chartbench::minuteBarsPayload(kStBars));
        SnapshotStore::instance().ingestOptionsChainJson("SPY", studyBenchChain());
        while (chart->series().barCountForTest() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Viewport& vp = chart->view().viewportToMove();
        vp.barWidth = 1.0f;
        vp.visibleBars = 1528;
        chart->studies().addStudy("ema");
        chart->studies().addStudy("bb");
        rsi = chart->studies().addStudy("rsi");
        chart->studies().addStudy("macd");
        chart->studies().addStudy("sessions");
        chart->studies().addStudy("cone");
        chart->studies().optionsChain().reparseChain();
        chart->view().setPointerForTest(900, 300);
        chart->widget()->show();
        // Exposed and painted once, as the plain chart's benchmarks are, so surfaces, fonts and
        // caches are warm.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        chart->widget()->repaint();
        chart->scene().prepareFrame();
        chart->scene().renderSceneToImage();
    }
};

StudyBenchChart& studyBenchChart() {
    static StudyBenchChart& b = chartbench::keep<StudyBenchChart>();
    return b;
}

// The argument picks the studies: 1 two overlays (EMA, Bollinger), 2 two sub-panes (RSI, MACD),
// 4 session levels, 8 the volatility cone; 15 is all of them.
void BM_ChartStudiesColdFrame(benchmark::State& state) {
    StudyBenchChart& b = studyBenchChart();
    const int64_t mask = state.range(0);
    b.chart->studies().clearStudies();
    const auto add = [&](int64_t bit, std::initializer_list<const char*> types) {
        if (mask & bit)
            for (const char* t : types) {
                const uint64_t id = b.chart->studies().addStudy(t);
                if (std::strcmp(t, "rsi") == 0)
                    b.rsi = id;
            }
    };
    add(1, {"ema", "bb"});
    add(2, {"rsi", "macd"});
    add(4, {"sessions"});
    add(8, {"cone"});
    for (auto _ : state) {
        b.chart->series().invalidateData();
        b.chart->scene().prepareFrame();
        benchmark::DoNotOptimize(b.chart->scene().renderSceneToImage());
    }
    b.chart->studies().clearStudies();
    b.rsi = b.chart->studies().addStudy("rsi");
    b.chart->studies().addStudy("macd");
    b.chart->studies().addStudy("ema");
}
BENCHMARK(BM_ChartStudiesColdFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(15)->Unit(benchmark::kMillisecond);

// The same snapshot computed as a pool job (submit, compute, the queued return) and in place.
struct StudyJobInput {
    std::vector<studies::StudyConfigItem> config;
    std::vector<studies::Bar> bars;
};

StudyJobInput& studyJobInput() {
    static StudyJobInput in = [] {
        StudyJobInput i;
        StudyBenchChart& b = studyBenchChart();
        i.config = b.chart->studies().studyManager()->snapshotConfig();
        b.chart->studies().fillStudyBars(i.bars);
        return i;
    }();
    return in;
}

void BM_StudyJobOnPool(benchmark::State& state) {
    StudyJobInput& in = studyJobInput();
    WorkspaceBuildService& service = WorkspaceBuildService::instance();
    qunsetenv("QUORVANE_FORCE_SINGLETHREAD"); // this one measures the pool
    uint64_t waiting = 0;
    bool done = false;
    const auto connection =
        QObject::connect(&service, &WorkspaceBuildService::built, [&](quint64 id, std::shared_ptr<void>) {
            if (id == waiting)
                done = true;
        });
    for (auto _ : state) {
        done = false;
        waiting = service.submit([&in]() -> std::shared_ptr<void> {
            studies::BarSeries series{in.bars.data(), in.bars.size(), 0.25, true, 0, 60, nullptr};
            return std::make_shared<std::vector<studies::StudyComputed>>(
                studies::computeStudyOutputs(in.config, series));
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    QObject::disconnect(connection);
    qputenv("QUORVANE_FORCE_SINGLETHREAD", "1");
}
BENCHMARK(BM_StudyJobOnPool)->Unit(benchmark::kMillisecond);

void BM_StudyComputeAllInPlace(benchmark::State& state) {
    StudyJobInput& in = studyJobInput();
    studies::StudyManager manager;
    for (const studies::StudyConfigItem& item : in.config) {
        const uint64_t id = manager.add(item.typeId);
        for (const auto& [key, value] : item.inputs)
            manager.setInput(id, key, value);
    }
    const studies::BarSeries series{in.bars.data(), in.bars.size(), 0.25, true, 0, 60, nullptr};
    for (auto _ : state)
        manager.computeAll(series, true);
}
BENCHMARK(BM_StudyComputeAllInPlace)->Unit(benchmark::kMillisecond);

// Hit: the same key every pass. Miss: the pane order (sub-panes) or the readout bar (legends)
// flips between two values, so every pass records and rasterises again.
void runCachedPass(benchmark::State& state, bool legends) {
    StudyBenchChart& b = studyBenchChart();
    const float ratio = float(state.range(0));
    const bool miss = state.range(1) != 0;
    sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(int(kStW * ratio), int(kStH * ratio)));
    SkCanvas* canvas = surface->getCanvas();
    canvas->scale(ratio, ratio);
    b.chart->scene().prepareFrame();
    int flip = 0;
    for (auto _ : state) {
        if (miss) {
            if (legends)
                b.chart->view().setPointerForTest(-1 + (++flip % 2) * 902, 300);
            else
                b.chart->studies().moveSubpane(b.rsi, (++flip % 2) ? 1 : -1);
        }
        if (legends)
            b.chart->studies().renderStudyLegends(canvas);
        else
            b.chart->studies().renderSubpaneStudies(canvas);
    }
    surface->endPainting();
    b.chart->view().setPointerForTest(900, 300);
}

void BM_SubpaneCache(benchmark::State& state) { runCachedPass(state, false); }
BENCHMARK(BM_SubpaneCache)->ArgsProduct({{1, 2}, {0, 1}})->ArgNames({"ratio", "miss"})->Unit(benchmark::kMicrosecond);

void BM_LegendCache(benchmark::State& state) { runCachedPass(state, true); }
BENCHMARK(BM_LegendCache)->ArgsProduct({{1, 2}, {0, 1}})->ArgNames({"ratio", "miss"})->Unit(benchmark::kMicrosecond);

// The option overlays: a kind that alternates recomputes the scale (and the cone's curves) on
// every draw; a steady kind draws from the cache.
void BM_OptionOverlay(benchmark::State& state) {
    StudyBenchChart& b = studyBenchChart();
    const bool cone = state.range(0) != 0, recompute = state.range(1) != 0;
    b.chart->scene().prepareFrame();
    sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(kStW, kStH));
    SkCanvas* canvas = surface->getCanvas();
    const CoordinateMapper m =
        b.chart->view().mapperFor(b.chart->view().layout().viewport, b.chart->view().layout().shownPriceLo,
                                  b.chart->view().layout().shownPriceHi);
    int flip = 0;
    for (auto _ : state) {
        const auto kind =
            (recompute && (++flip % 2)) ? OptionOverlaysPainter::LongStraddle : OptionOverlaysPainter::LongCall;
        const StudyOverlayFrame frame = b.chart->studies().overlayFrame();
        if (cone)
            b.chart->studies().optionOverlays().drawDeltaCone(canvas, m, frame, kind);
        else
            b.chart->studies().optionOverlays().drawPayoffOverlay(canvas, m, frame, kind);
    }
    surface->endPainting();
}
BENCHMARK(BM_OptionOverlay)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"cone", "recompute"})
    ->Unit(benchmark::kMicrosecond);

// The 60 Hz live path of the bare chart's benchmark (50 prints folded into the forming bar, the
// frame tick's work and a paint) on a chart carrying studies, the bare chart in the same run as
// its peer. The argument picks the set: 0 none, 1 RSI alone, 4 the common four (EMA, Bollinger,
// RSI, MACD), 20 the twenty studies of a busy chart (ten overlays, ten sub-panes of which six
// are shown).
struct LiveStudyChart {
    EngineHandle engine;
    std::unique_ptr<OwnedChart> chartOwner;
    ChartParts* chart = nullptr;
    LiveStudyChart() {
        chartbench::ensureApp();
        qputenv("QUORVANE_FORCE_SINGLETHREAD", "1"); // frames measured with their builds inline
        chartOwner = std::make_unique<OwnedChart>(&engine);
        chart = chartOwner->get();
        chart->series().setNowForTest(chartbench::kLastStartSec * 1000 + 30000);
        chart->widget()->resize(kStW, kStH);
        chart->setTimeframe("1m");
        SnapshotStore::instance().ingestChartJson("ES", "1m", chartbench::minuteBarsPayload(kStBars));
        while (chart->series().barCountForTest() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Viewport& vp = chart->view().viewportToMove();
        vp.barWidth = 1.0f;
        vp.visibleBars = 1528;
        chart->view().setPointerForTest(900, 300);
        chart->widget()->show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        chart->widget()->repaint();
    }
};

void BM_ChartLiveUpdateWithStudies(benchmark::State& state) {
    static LiveStudyChart& b = chartbench::keep<LiveStudyChart>();
    b.chart->studies().clearStudies();
    static const std::vector<const char*> none;
    static const std::vector<const char*> rsi{"rsi"};
    static const std::vector<const char*> common{"ema", "bb", "rsi", "macd"};
    static const std::vector<const char*> twenty{"sma", "ema",       "rsi",      "cvd",  "macd",      "stoch", "cci",
                                                 "mfi", "htfma",     "studyma",  "atr",  "adx",       "bb",    "keltner",
                                                 "donchian", "vwap", "vwapbands", "obv", "supertrend", "psar"};
    const int64_t n = state.range(0);
    for (const char* t : n == 0 ? none : n == 1 ? rsi : n == 4 ? common : twenty)
        b.chart->studies().addStudy(t);
    b.chart->widget()->repaint();
    TradeTickList batch;
    for (int i = 0; i < 50; ++i)
        batch.append(TradeTick{QStringLiteral("ES"), 0, 1, i % 2 == 0, 0});
    const double price = b.chart->series().liveBar().formingBar().realClose;
    int step = 0;
    const ChartFrameStats before = b.chart->framePacing().perfStats();
    const uint64_t paneMisses = b.chart->studies().subpaneCacheMisses(),
                   legendMisses = b.chart->studies().legendCacheMisses();
    for (auto _ : state) {
        for (TradeTick& t : batch)
            t.price = price + 0.25 * ((step++ % 8) - 4);
        b.chart->setLastTrades(batch);
        b.chart->widget()->repaint();
    }
    // Per update: how often the chart layer was recorded, the chrome, panes and legends missed.
    const double updates = double(std::max<int64_t>(int64_t(state.iterations()), 1));
    const ChartFrameStats& after = b.chart->framePacing().perfStats();
    state.counters["layerRec"] = double(after.layerRec - before.layerRec) / updates;
    state.counters["chromeMiss"] = double(after.chromeMiss - before.chromeMiss) / updates;
    state.counters["paneMiss"] = double(b.chart->studies().subpaneCacheMisses() - paneMisses) / updates;
    state.counters["legendMiss"] = double(b.chart->studies().legendCacheMisses() - legendMisses) / updates;
    state.counters["studies"] = double(b.chart->studies().studyCount());
    b.chart->studies().clearStudies();
}
BENCHMARK(BM_ChartLiveUpdateWithStudies)->ArgName("studies")->Arg(0)->Arg(1)->Arg(4)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace
