// The two reveal panels of the rates desk, one frame in the middle of their trace (phase 0.5):
// the yield curve (11 tenors, 8 earlier curves, 1200 px wide at a device pixel ratio of 2) and
// the inflation monitor (5 measures of 36 months). During a trace every 16 ms tick repaints the
// whole picture for about two seconds, so a frame has 16 ms. The peer is the settled picture
// blitted from the panel's cache, which is all a plain repaint costs. The yield curve keeps the
// parts of its picture that stopped moving between frames; its frame is also measured drawn
// whole, as without them, and with the CPU time of the raster engine's helper threads counted.
#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "PanelBenchApp.h"

#include <cmath>

#include "panels/rates/InflationMonitorWindow.h"
#include "panels/rates/YieldCurveWindow.h"
#include "render/PaintStamps.h"
#include "render/PerfPanel.h"

using namespace quorvane;

namespace {

const QSize kCurveSize(1200, 800);
const QSize kInflationSize(1200, 700);

QByteArray curveDocument() {
    const char* tenors[] = {"M1", "M3", "M6", "Y1", "Y2", "Y3", "Y5", "Y7", "Y10", "Y20", "Y30"};
    auto yieldAt = [](int i, double shift) { return 3.8 + 0.35 * std::cos(i * 0.55) + 0.04 * i + shift; };
    QJsonArray points;
    for (int i = 0; i < 11; ++i)
        points.append(QJsonObject{{"tenor", tenors[i]},
                                  {"yield_pct", yieldAt(i, 0)},
                                  {"change_bps", (i % 5) - 2.0},
                                  {"change_1w_bps", (i % 7) - 3.0}});
    QJsonArray history;
    for (int k = 0; k < 8; ++k) {
        QJsonArray gp;
        for (int i = 0; i < 11; ++i)
            gp.append(QJsonObject{{"tenor", tenors[i]}, {"yield_pct", yieldAt(i, 0.03 * (k + 1))}});
        history.append(QJsonObject{{"label", QStringLiteral("-%1M").arg(k + 1)}, {"points", gp}});
    }
    QJsonArray spreadHistory;
    for (int w = 0; w < 78; ++w)
        spreadHistory.append(-40 + w);
    return QJsonDocument(QJsonObject{{"country", "US"},
                                     {"points", points},
                                     {"spreads", QJsonObject{{"two_ten", 33},
                                                             {"three_month_ten", -13},
                                                             {"five_thirty", 80},
                                                             {"two_ten_change_1d", -2}}},
                                     {"forwards", QJsonObject{{"one_one", 3.7}, {"five_five", 4.5}}},
                                     {"spread_history", spreadHistory},
                                     {"history", history}})
        .toJson(QJsonDocument::Compact);
}

QByteArray inflationDocument() {
    const char* ids[] = {"CORE_PCE", "CORE_CPI", "CPI", "PCE", "PPI"};
    QJsonArray series;
    for (int s = 0; s < 5; ++s) {
        QJsonArray points;
        for (int m = 0; m < 36; ++m)
            points.append(QJsonObject{{"yoy_pct", 2.5 + (5 - s) * std::exp(-m / 9.0) + 0.1 * std::sin(m + s)}});
        series.append(QJsonObject{{"id", ids[s]}, {"points", points}});
    }
    return QJsonDocument(QJsonObject{{"target_yoy", 2.0}, {"series", series}}).toJson(QJsonDocument::Compact);
}

YieldCurveWindow& curvePanel() {
    panelbench::ensureApp();
    static YieldCurveWindow* panel = [] {
        auto* p = new YieldCurveWindow(nullptr);
        p->resize(kCurveSize);
        p->onFetched(curveDocument());
        return p;
    }();
    return *panel;
}

InflationMonitorWindow& inflationPanel() {
    panelbench::ensureApp();
    static InflationMonitorWindow* panel = [] {
        auto* p = new InflationMonitorWindow(nullptr);
        p->resize(kInflationSize);
        p->onFetched(inflationDocument());
        return p;
    }();
    return *panel;
}

// One frame painted at phase 0.5, on a device pixel ratio of 2.
void paintMidTrace(benchmark::State& state, PerfPanel& panel, const QSize& size) {
    QImage frame(size * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2.0);
    for (auto _ : state) {
        QPainter p(&frame);
        panel.paintContentOnto(p);
        benchmark::DoNotOptimize(frame.bits());
    }
}

// The peer: the settled picture from the cache.
void blitSettled(benchmark::State& state, PerfPanel& panel, const QSize& size) {
    panel.ensureContentCache(2.0);
    QImage frame(size * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2.0);
    for (auto _ : state) {
        QPainter p(&frame);
        p.drawPixmap(0, 0, panel.contentCache());
        benchmark::DoNotOptimize(frame.bits());
    }
}

void BM_YieldCurveMidTrace(benchmark::State& state) {
    YieldCurveWindow& panel = curvePanel();
    panel.pinTraceForTest(0.5);
    paintMidTrace(state, panel, kCurveSize);
    state.counters["keptMB"] = double(panel.stamps().bytes()) / 1e6;
}
BENCHMARK(BM_YieldCurveMidTrace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YieldCurveMidTrace)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same frame with nothing kept: every part drawn afresh.
void BM_YieldCurveMidTraceDrawnWhole(benchmark::State& state) {
    YieldCurveWindow& panel = curvePanel();
    panel.pinTraceForTest(0.5);
    PaintStamps::bypassedRef() = true;
    paintMidTrace(state, panel, kCurveSize);
    PaintStamps::bypassedRef() = false;
}
BENCHMARK(BM_YieldCurveMidTraceDrawnWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YieldCurveMidTraceDrawnWhole)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Frames along the whole trace: where the reveal stands decides what can be kept.
void BM_YieldCurveTraceFrame(benchmark::State& state) {
    YieldCurveWindow& panel = curvePanel();
    panel.pinTraceForTest(double(state.range(0)) / 100.0);
    paintMidTrace(state, panel, kCurveSize);
}
BENCHMARK(BM_YieldCurveTraceFrame)->Unit(benchmark::kMillisecond)->DenseRange(10, 90, 20);

void BM_YieldCurveSettledFromCache(benchmark::State& state) {
    YieldCurveWindow& panel = curvePanel();
    panel.pinTraceForTest(1.0);
    blitSettled(state, panel, kCurveSize);
}
BENCHMARK(BM_YieldCurveSettledFromCache)->Unit(benchmark::kMillisecond);

void BM_InflationMonitorMidTrace(benchmark::State& state) {
    InflationMonitorWindow& panel = inflationPanel();
    panel.pinTraceForTest(0.5);
    paintMidTrace(state, panel, kInflationSize);
}
BENCHMARK(BM_InflationMonitorMidTrace)->Unit(benchmark::kMillisecond);

void BM_InflationMonitorSettledFromCache(benchmark::State& state) {
    InflationMonitorWindow& panel = inflationPanel();
    panel.pinTraceForTest(1.0);
    blitSettled(state, panel, kInflationSize);
}
BENCHMARK(BM_InflationMonitorSettledFromCache)->Unit(benchmark::kMillisecond);

} // namespace
