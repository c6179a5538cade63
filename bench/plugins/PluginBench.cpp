// A study computed through the plug-in boundary (bars copied into the interface's records,
// the call guarded, output checked for a written canary) against the built-in study that
// computes the same line; a guarded call against a direct one; and the wind tunnel's chunked
// line computation and look-ahead check over 300 000 bars.
#include "studies/PluginGuard.h"
#include "studies/PluginLoader.h"
#include "studies/StudyManager.h"
#include "studies/StudyRegistry.h"
#include "studies/WindTunnel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace quorvane::studies;

namespace {

// A slow sine of 30 points around 4000 with a ripple of 0 to 1.5 that repeats every seven bars,
// one bar a minute. Nothing is random, so the plug-in and the built-in study compute over equal
// bars.
std::vector<Bar> pluginBenchBars(size_t n) {
    std::vector<Bar> bars(n);
    for (size_t i = 0; i < n; ++i) {
        const double p = 4000 + 30 * std::sin(double(i) * 0.01) + double(i % 7) * 0.25;
        bars[i] = Bar{1700000000 + int64_t(i) * 60, p, p + 1, p - 1, p, p, 100, 60, 40, 0};
    }
    return bars;
}

bool pluginBenchLoaded() {
    // The static runs the load once per process and keeps its outcome, so a failed load is not
    // tried again.
    static const bool loaded = loadStudyPluginFile(StudyRegistry::instance(), QUORVANE_BENCH_PLUGIN, true).loaded;
    return loaded;
}

// Shared by both studies so that they differ only in type and input key. The plug-in must be
// loaded before `add` can find its type, and the built-in run is skipped too if that fails.
void pluginBenchCompute(benchmark::State& state, const char* type, const char* key, int64_t period) {
    if (!pluginBenchLoaded()) {
        state.SkipWithError("the plug-in did not load");
        return;
    }
    const auto bars = pluginBenchBars(static_cast<size_t>(state.range(0)));
    BarSeries s;
    // The series only points into `bars`, which therefore has to outlive the loop.
    s.bars = bars.data();
    s.count = bars.size();
    StudyManager mgr;
    const uint64_t id = mgr.add(type);
    mgr.setInput(id, key, InputValue::ofInt(period));
    for (auto _ : state) {
        mgr.computeAll(s, true);
        benchmark::DoNotOptimize(mgr.find(id)->output.subgraphs.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The two studies name the same input differently, "length" and "period"; both get 20.
void BM_PluginSma(benchmark::State& state) { pluginBenchCompute(state, "test_plugin_sma", "length", 20); }
void BM_BuiltinSma(benchmark::State& state) { pluginBenchCompute(state, "sma", "period", 20); }
BENCHMARK(BM_PluginSma)->Arg(5000)->Arg(50000);
BENCHMARK(BM_BuiltinSma)->Arg(5000)->Arg(50000);

int pluginBenchCounter = 0;
// Small on purpose, so the guard's own cost dominates; the counter gives each call an effect that
// has to be kept.
void pluginBenchDescribe(XqStudyDesc* d) { d->target = static_cast<uint32_t>(++pluginBenchCounter); }

void BM_GuardedCall(benchmark::State& state) {
    XqStudyDesc desc{};
    uint64_t fault = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(xq_guard_describe(&pluginBenchDescribe, &desc, &fault));
}
void BM_DirectCall(benchmark::State& state) {
    XqStudyDesc desc{};
    // The volatile pointer is read again on each pass, which keeps the compiler from inlining the
    // call and leaving nothing to compare with the guard.
    XqDescribeFn volatile fn = &pluginBenchDescribe;
    for (auto _ : state) {
        fn(&desc);
        benchmark::DoNotOptimize(desc.target);
    }
}
BENCHMARK(BM_GuardedCall);
BENCHMARK(BM_DirectCall);

void BM_TunnelLines300k(benchmark::State& state) {
    const auto bars = pluginBenchBars(300000);
    StudyManager mgr;
    tunnel::Setup setup;
    setup.studyId = mgr.add("sma");
    // The snapshot has to follow `add`, or it would lack the study that `studyId` names.
    setup.config = mgr.snapshotConfig();
    for (auto _ : state) {
        // Each step feeds the next: lines give firings, and firings go to the report and the
        // look-ahead check. Detection and evaluation take the same warm-up, and the time is for
        // the whole chain.
        const tunnel::Lines lines = tunnel::computeLines(setup, bars, nullptr, {});
        const auto firings = tunnel::detect(lines, bars, tunnel::Spec{4, 0}, tunnel::warmup(bars.size()));
        const auto report = tunnel::evaluate(bars, firings, true, 60, tunnel::warmup(bars.size()), {});
        benchmark::DoNotOptimize(tunnel::lookAhead(setup, bars, lines, firings, 20, nullptr));
        benchmark::DoNotOptimize(report.fired[1].mean);
    }
}
BENCHMARK(BM_TunnelLines300k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
