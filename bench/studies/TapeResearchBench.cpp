// The tape research tools' costs: the wind tunnel's merge of 26 one-week pages of one-minute
// bars (about 260 000, newest page first) against a plain sort and unique of the same bars, the
// longest stall of the GUI thread while a run computes on the pool, and one hedge-units
// evaluation on a 81-point gamma grid.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <vector>

#include "BenchApp.h"
#include "data/gamma/GexPayload.h"
#include "studies/StudyBench.h"
#include "taperesearch/HedgeCurve.h"
#include "taperesearch/WindTunnelTape.h"
#include "taperesearch/WindTunnelWindow.h"

using namespace quorvane;

namespace {

studies::Bar tunnelBenchBar(int64_t t, double close) {
    studies::Bar b;
    b.time = t;
    b.open = close - 0.25;
    b.high = close + 0.5;
    b.low = close - 0.5;
    b.close = b.rawClose = close;
    b.volume = 100;
    return b;
}

// 26 pages of a week of minutes, newest page first, as the tunnel reads them.
std::vector<windtunnel::PendingBar> tunnelBenchPages() {
    std::vector<windtunnel::PendingBar> pending;
    const int64_t end = 1790000000 / 60 * 60;
    const int64_t perPage = 604800 / 60;
    pending.reserve(size_t(26 * perPage));
    for (int page = 0; page < 26; ++page) {
        const int64_t from = end - int64_t(page + 1) * 604800;
        for (int64_t i = 0; i < perPage; ++i) {
            const int64_t t = from + i * 60;
            pending.emplace_back(tunnelBenchBar(t, 5000 + 30 * std::sin(double(t) / 7200)), true);
        }
    }
    return pending;
}

void BM_TunnelMergePages(benchmark::State& state) {
    const std::vector<windtunnel::PendingBar> pages = tunnelBenchPages();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<windtunnel::PendingBar> pending = pages;
        state.ResumeTiming();
        int64_t leftOut = 0;
        std::vector<studies::Bar> bars = windtunnel::mergePages(pending, leftOut);
        benchmark::DoNotOptimize(bars.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pages.size()));
}

// The peer: only ordering and de-duplicating the same bars.
void BM_TunnelSortUniquePeer(benchmark::State& state) {
    std::vector<studies::Bar> source;
    for (const auto& p : tunnelBenchPages())
        source.push_back(p.first);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<studies::Bar> bars = source;
        state.ResumeTiming();
        std::sort(bars.begin(), bars.end(),
                  [](const studies::Bar& a, const studies::Bar& b) { return a.time < b.time; });
        bars.erase(std::unique(bars.begin(), bars.end(),
                               [](const studies::Bar& a, const studies::Bar& b) { return a.time == b.time; }),
                   bars.end());
        benchmark::DoNotOptimize(bars.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}

// A run of RSI over the bars on the pool while the GUI thread turns its event loop: the
// longest gap between two turns is what a trader would feel as a frozen window.
void BM_TunnelLongestGuiStall(benchmark::State& state) {
    testkit::ensureBenchApplication("bench_studies");
    std::vector<studies::Bar> bars;
    for (int64_t i = 0; i < state.range(0); ++i)
        bars.push_back(
            tunnelBenchBar(1780000000 + 60 * i, 5000 + 20 * std::sin(double(i) / 40) + 5 * std::sin(double(i) / 7)));
    studies::StudyBench bench;
    studies::StudyConfigItem item;
    item.id = 1;
    item.typeId = "rsi";
    bench.config = {item};
    bench.labels = {"RSI(14)"};
    bench.subgraphNames = {{"RSI"}};
    bench.levelPrices = {{70, 50, 30}};
    bench.priceUnits = {false};
    bench.tickSize = 0.25;
    bench.realBars = true;
    double worstMs = 0, runMs = 0;
    for (auto _ : state) {
        WindTunnelWindow w;
        w.setBenchForTest(bench, 1, QStringLiteral("ES"), QStringLiteral("1m"));
        w.setBarsForTest(bars);
        w.setSpecForTest(0, 0, 70, -1, true);
        QElapsedTimer total, gap;
        total.start();
        gap.start();
        w.run();
        double longest = double(gap.nsecsElapsed()) / 1e6;
        while (w.state() != WindTunnelWindow::Done && w.state() != WindTunnelWindow::NoAnswer) {
            gap.restart();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            longest = std::max(longest, double(gap.nsecsElapsed()) / 1e6);
        }
        worstMs = std::max(worstMs, longest);
        runMs = double(total.nsecsElapsed()) / 1e6;
    }
    state.counters["longest_stall_ms"] = worstMs;
    state.counters["run_ms"] = runMs;
}

void BM_HedgeUnits(benchmark::State& state) {
    GexProjection p;
    p.present = true;
    p.horizonsMin = {0};
    QList<double> row;
    for (int j = -40; j <= 40; ++j) {
        const double s = 7000 + j * 2.5;
        p.spotAxis.append(s);
        row.append(2e5 * s * s * std::tanh((s - 6990) / 30));
    }
    p.netGex = {row};
    const HedgeCurve curve = hedgeCurveFrom(p);
    double from = 6950, sum = 0;
    for (auto _ : state) {
        const double to = from + 0.25;
        sum += hedgeUnits(curve, from, to);
        from = to > 7050 ? 6950 : to;
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(BM_TunnelMergePages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TunnelSortUniquePeer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TunnelLongestGuiStall)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HedgeUnits);
