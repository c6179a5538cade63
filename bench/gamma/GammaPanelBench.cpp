// The gamma profile panel's paint per view over a full book (200 strikes, the day's wall trail
// and price path, positioning, a projection), against its peer: a hover-only repaint, which
// blits the cached picture and draws the readout over it without painting the content again;
// and a print that moves only the price, the kept body laid back against the panel drawn whole.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "options/gex/GexProfileWindow.h"

using namespace quorvane;

namespace {

void ensurePanelBenchApp() {
    static int argc = 1;
    static char name[] = "bench_gamma";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
    qputenv("QUORVANE_GEXPROFILESHOT", "1");
}

std::unique_ptr<GexProfileWindow> fullBookPanel(int view) {
    ensurePanelBenchApp();
    auto panel = std::make_unique<GexProfileWindow>(nullptr, nullptr);
    QList<GexStrike> strikes;
    GexPositioning pos;
    pos.source = "spx";
    for (int i = 0; i < 200; ++i) {
        const double k = 4500 + 5 * i, h = k - 5000;
        GexStrike s;
        s.strike = k;
        s.callGex = std::exp(-std::pow((h - 60) / 80, 2)) * 1e8;
        s.putGex = -std::exp(-std::pow((h + 70) / 80, 2)) * 9e7;
        s.netGex = s.callGex + s.putGex;
        s.callGexVol = s.callGex * 0.4;
        s.putGexVol = s.putGex * 0.5;
        s.netGexVol = s.callGexVol + s.putGexVol;
        s.zeroDteGex = s.netGex * 0.3;
        s.callDex = 1e5 * (0.5 + 0.5 * std::tanh(h / 60));
        s.putDex = -1e5 * (0.5 - 0.5 * std::tanh(h / 60));
        s.netDex = s.callDex + s.putDex;
        s.callOi = 2000 + 30 * i;
        s.putOi = 8000 - 30 * i;
        s.vanna = -4e5 * std::tanh(h / 55);
        s.charm = 1.9e6 * std::tanh(-h / 48);
        strikes.append(s);
        pos.strikes.append(GexPositioningStrike{k, 0, 0, 400 * std::sin(i * 1.3), 900});
    }
    panel->setProfile(
        strikes, {{5060, "CALL WALL", 0}, {4930, "PUT WALL", 1}, {4995, "GEX FLIP", 2}, {5000, "MAX PAIN", 3}}, {});
    GexSummary summary;
    summary.spot = 5002;
    summary.hasTotalGex = true;
    summary.totalGex = 2.4e9;
    panel->setSummary(summary);
    const double t0 = 1773144000000.0;
    QList<GexWallPoint> trail;
    QList<QPointF> path;
    for (int m = 0; m < 390; ++m) {
        trail.append(GexWallPoint{t0 + m * 60000.0, 5060.0 + (m / 90) * 5, 4930, 4995 + 0.02 * m, 5050, 4940});
        path.append(QPointF(t0 + m * 60000.0, 5000 + 8 * std::sin(m / 17.0)));
    }
    panel->setWallTrail(trail);
    panel->injectShotPath(path);
    panel->setPositioning(pos);
    GexProjection p;
    p.present = true;
    p.ivSource = "chain_iv_held_constant";
    p.oiBasis = "frozen_at_cycle";
    for (int i = 0; i < 21; ++i)
        p.spotAxis.append(4900 + 10 * i);
    for (int h = 0; h < 6; ++h) {
        p.horizonsMin.append(30 * h);
        QList<double> row;
        for (int i = 0; i < 21; ++i)
            row.append((i - 9 - h) * 1e10);
        p.netGex.append(row);
        p.flip.append(4990 + 2 * h);
        p.liveContracts.append(1000 - 50 * h);
        p.expiredOiShare.append(0.02 * h);
    }
    panel->setProjection(p);
    panel->setView(view);
    return panel;
}

void BM_GammaPanelPaintContent(benchmark::State& state) {
    auto panel = fullBookPanel(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(panel->renderContent(QSize(1200, 800)).constBits());
}
BENCHMARK(BM_GammaPanelPaintContent)
    ->ArgName("view")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(5)
    ->Arg(6)
    ->Unit(benchmark::kMicrosecond);

// The peer: the widget's own paint with a clean cache and a hover readout on; the content is
// not painted again (checked).
void BM_GammaPanelHoverRepaint(benchmark::State& state) {
    auto panel = fullBookPanel(1);
    panel->resize(1200, 800);
    QImage target(1200, 800, QImage::Format_ARGB32_Premultiplied);
    panel->render(&target);
    const QList<GexProfileWindow::HoverRow> rows = panel->hoverRows();
    if (rows.isEmpty() || !panel->updateHover(rows.at(rows.size() / 2).band.center())) {
        state.SkipWithError("no hover row");
        return;
    }
    const int paints = panel->contentPaints();
    for (auto _ : state) {
        panel->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    if (panel->contentPaints() != paints)
        state.SkipWithError("the hover repaint painted the content again");
}
BENCHMARK(BM_GammaPanelHoverRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// A print that moves only the price, through the panel's own paint: the body kept and laid back
// with the price's marks drawn over it, against its peer, the panel drawn whole on every print.
// The Levels history and the projection hold their window while the price moves; in a strike
// view the window follows the price, so only moves within a pixel keep the body.
void BM_GammaPanelPriceMove(benchmark::State& state) {
    auto panel = fullBookPanel(int(state.range(0)));
    const bool keeps = state.range(1) != 0;
    panel->setKeepsBody(keeps);
    panel->resize(1200, 800);
    QImage target(panel->size(), QImage::Format_ARGB32_Premultiplied);
    const double step = state.range(0) == 0 ? 0.01 : 0.25;
    double price = 5020;
    int i = 0;
    for (auto _ : state) {
        panel->setLastTrade(QStringLiteral("ES"), price + step * (i++ % 16), 1, true);
        panel->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    if (keeps && panel->keptBodyReuses() < i / 2)
        state.SkipWithError("the kept body was not laid back");
}
BENCHMARK(BM_GammaPanelPriceMove)
    ->ArgNames({"view", "kept"})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Args({5, 0})
    ->Args({5, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond);

// A fast open in the default view: a print a tick (0.25) up or down, wandering 16 ticks. With
// the put wall 90 points below, the window's span follows the distance to it, so the span moves
// by more than the half percent a window holds through every other tick. The panel returns to
// the spans held before and lays their strokes back; the peer holds each span anew as asked and
// keeps one stroking of the path, as the panel did before.
void BM_GammaPanelWanderingSpan(benchmark::State& state) {
    auto panel = fullBookPanel(0);
    panel->setKeepsEarlierSpans(state.range(0) != 0);
    panel->resize(1200, 800);
    QImage target(panel->size(), QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        const int n = i++ % 32;
        panel->setLastTrade(QStringLiteral("ES"), 5020 + 0.25 * (n < 16 ? n : 32 - n), 1, true);
        panel->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["strokesPerPrint"] = double(panel->sessionPathStrokes()) / std::max(i, 1);
    state.counters["keptPathMB"] = double(panel->sessionPathKeptBytes()) / (1 << 20);
}
BENCHMARK(BM_GammaPanelWanderingSpan)->ArgName("earlier")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
