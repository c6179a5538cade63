// Frames of the three navigation gestures on a chart of 5,000 minute candles with 200 drawings and
// the default overlays (depth heat, visible profile, gamma ladder and levels, cluster bubbles,
// session box), against the same gestures on the bare chart (no overlays, no drawings): a drag of
// the plot, a wheel zoom with its animation and a drag of the price axis. Each frame is a real
// repaint of the widget; the counters give the 50th and 95th percentile and the worst frame in
// milliseconds, which is what decides whether a 60 Hz display misses a frame. The cpu_ counters
// give the same percentiles of the process's CPU time per frame (every thread the frame uses):
// on a shared machine the wall time of a frame includes the time the scheduler gave to others,
// while its CPU time is what a quiet machine would spend on it.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QWheelEvent>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "ChartBenchKit.h"
#include "chart/OwnedChart.h"
#include "chart/ChartGexData.h"
#include "chart/DepthHeatLayer.h"
#include "chart/SessionStatsLayer.h"
#include "chart/VolumeProfileLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"
#include "chart/ClusterBubblesLayer.h"
#include "chart/ChartNavigation.h"
#include "chart/ChartDrawingTools.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/EngineHandle.h"

using namespace quorvane;

namespace {

constexpr int kNavW = 1600, kNavH = 900, kNavBars = 5000;
constexpr int64_t kNavNowMs = chartbench::kLastStartSec * 1000 + 30000;

struct NavChart {
    EngineHandle engine;
    std::unique_ptr<OwnedChart> chartOwner;
    ChartParts* chart = nullptr;

    explicit NavChart(bool dressed) {
        chartbench::ensureApp();
        qputenv("QUORVANE_FORCE_SINGLETHREAD", "1"); // frames measured with their builds inline
        chartOwner = std::make_unique<OwnedChart>(&engine);
        chart = chartOwner->get();
        chart->series().setNowForTest(kNavNowMs);
        chart->widget()->resize(kNavW, kNavH);
        chart->setTimeframe("1m");
        chart->setEditsLevels(true);
        SnapshotStore::instance().ingestChartJson("ES", "1m", chartbench::minuteBarsPayload(kNavBars));
        while (chart->series().barCountForTest() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Viewport& vp = chart->view().viewportToMove();
        vp.barWidth = 4.0f;
        vp.visibleBars = 382;
        vp.first = kNavBars - 382 - 200;
        chart->widget()->show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        chart->widget()->repaint();
        if (dressed)
            dress();
        else
            strip();
        chart->widget()->repaint();
    }

    void strip() {
        chart->layers().get<VolumeProfileLayer>().setVisibleEnabled(false);
        chart->layers().get<ClusterBubblesLayer>().setEnabled(false);
        chart->layers().get<SessionStatsLayer>().setEnabled(false);
        chart->layers().get<ChartGexData>().setLadderEnabled(false);
        chart->layers().get<DepthHeatLayer>().setEnabled(false);
        chart->layers().get<ChartGexData>().setLevelsEnabled(false);
    }

    void dress() {
        const double lo = chart->view().layout().shownPriceLo, hi = chart->view().layout().shownPriceHi;
        chart->layers().get<DepthHeatLayer>().seedHeatHistory(chartbench::heatSeeds(lo, hi, kNavNowMs));
        QList<GexStrike> strikes;
        const double step = std::max(1.0, std::round((hi - lo) / 60));
        for (double k = std::floor(lo / step) * step; k <= hi; k += step)
            strikes.append(GexStrike{.strike = k,
                                     .netGex = 1e8 * std::sin(k),
                                     .callGex = 2e8 * std::abs(std::cos(k)),
                                     .putGex = -1.5e8 * std::abs(std::sin(k * 0.7)),
                                     .callGexVol = 5e7,
                                     .putGexVol = -4e7});
        chart->layers().get<ChartGexData>().setStrikes(strikes);
        const double mid = (lo + hi) / 2;
        chart->layers().get<ChartGexData>().setLevels({RavozivGexLevel{mid + 0.3 * (hi - lo), "CALL WALL", 0},
                                                       RavozivGexLevel{mid - 0.3 * (hi - lo), "PUT WALL", 1},
                                                       RavozivGexLevel{mid, "GEX FLIP", 2},
                                                       RavozivGexLevel{hi + 20, "MAX PAIN", 3}});
        const uint64_t first = chart->view().layout().visibleFirst, count = chart->view().layout().visibleCount;
        const int64_t t0 = (chartbench::kLastStartSec - int64_t(kNavBars - 1) * 60) * 1000;
        const LevelKind kinds[] = {LevelKind::Horizontal, LevelKind::Trendline, LevelKind::Zone,     LevelKind::Rect,
                                   LevelKind::Fib,        LevelKind::Channel,   LevelKind::Vertical, LevelKind::Arrow};
        QList<LevelObject> drawings;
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
        chart->drawings().setLevels(drawings);
    }

    void mouse(QEvent::Type type, QPointF at) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, chart->widget()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(chart->widget(), &e);
    }
    void wheel(QPointF at, int dy) {
        QWheelEvent e(at, chart->widget()->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(chart->widget(), &e);
    }
    // One repaint, timed; the widget's own frame from prepare to blit. Its CPU time goes to
    // `cpuMs`.
    double frame(std::vector<double>& cpuMs) {
        const double c0 = processCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        chart->widget()->repaint();
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        cpuMs.push_back(processCpuMs() - c0);
        return wall;
    }
    static double processCpuMs() {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    }
};

NavChart& navChart(bool dressed) {
    static NavChart& full = chartbench::keep<NavChart>(true);
    static NavChart& bare = chartbench::keep<NavChart>(false);
    return dressed ? full : bare;
}

void reportFrames(benchmark::State& state, std::vector<double>& ms, std::vector<double>& cpuMs) {
    const auto report = [&state](std::vector<double>& v, const char* p50, const char* p95, const char* max) {
        if (v.empty())
            return;
        std::sort(v.begin(), v.end());
        const auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size())))]; };
        state.counters[p50] = at(0.50);
        state.counters[p95] = at(0.95);
        state.counters[max] = v.back();
    };
    report(ms, "p50_ms", "p95_ms", "max_ms");
    report(cpuMs, "cpu_p50_ms", "cpu_p95_ms", "cpu_max_ms");
}

// A drag of the plot back and forth by a few bars at a time.
void BM_NavPanFrame(benchmark::State& state) {
    NavChart& c = navChart(state.range(0) != 0);
    const QPointF press(800, 450);
    c.mouse(QEvent::MouseButtonPress, press);
    std::vector<double> ms, cpuMs;
    int step = 0;
    for (auto _ : state) {
        const int k = step++ % 32;
        c.mouse(QEvent::MouseMove, press + QPointF(3.0 * (k < 16 ? k : 32 - k), 0));
        const double t = c.frame(cpuMs);
        state.SetIterationTime(t / 1000.0);
        ms.push_back(t);
    }
    c.mouse(QEvent::MouseButtonRelease, press);
    c.chart->widget()->repaint();
    reportFrames(state, ms, cpuMs);
}
BENCHMARK(BM_NavPanFrame)->ArgName("dressed")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

// Wheel notches in and out, each followed by the frames of its zoom animation.
void BM_NavWheelZoomFrame(benchmark::State& state) {
    NavChart& c = navChart(state.range(0) != 0);
    const QPointF at(900, 450);
    std::vector<double> ms, cpuMs;
    int notch = 0;
    for (auto _ : state) {
        if (!c.chart->navigation().isZoomAnimating())
            c.wheel(at, (notch++ / 2) % 2 == 0 ? 120 : -120);
        const double t = c.frame(cpuMs);
        state.SetIterationTime(t / 1000.0);
        ms.push_back(t);
    }
    while (c.chart->navigation().isZoomAnimating())
        c.chart->widget()->repaint();
    reportFrames(state, ms, cpuMs);
}
BENCHMARK(BM_NavWheelZoomFrame)->ArgName("dressed")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

// A drag of the price axis up and down: the price range stretches and shrinks.
void BM_NavPriceZoomFrame(benchmark::State& state) {
    NavChart& c = navChart(state.range(0) != 0);
    const QPointF press(kNavW - 30, 450);
    c.mouse(QEvent::MouseButtonPress, press);
    std::vector<double> ms, cpuMs;
    int step = 0;
    for (auto _ : state) {
        const int k = step++ % 40;
        c.mouse(QEvent::MouseMove, press + QPointF(0, 4.0 * (k < 20 ? k : 40 - k)));
        const double t = c.frame(cpuMs);
        state.SetIterationTime(t / 1000.0);
        ms.push_back(t);
    }
    c.mouse(QEvent::MouseButtonRelease, press + QPointF(0, 0));
    c.chart->widget()->repaint();
    reportFrames(state, ms, cpuMs);
}
BENCHMARK(BM_NavPriceZoomFrame)->ArgName("dressed")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
