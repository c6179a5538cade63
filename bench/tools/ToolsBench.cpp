// The codex filter per keystroke over 2,000 facts, beside a bare weighted-ratio pass over the
// same titles, and the cost of recording one chart paint time (no allocation on that path).

#include <benchmark/benchmark.h>
#include <rapidfuzz/fuzz.hpp>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "BenchApp.h"
#include "render/PerfOverlay.h"
#include "tools/CodexFacts.h"
#include "tools/CodexWindow.h"

namespace {

// Times the codex filter, a bare fuzzy-match pass and the recording of one paint time. The first
// two share the facts from tbFacts and the queries in kTbQueries, so their times compare per
// query. The replaced operator new adds to this counter, and the paint benchmark reports how far
// it moved across its loop. Its constant initialisation makes it ready before static registration
// allocates.
std::atomic<long> g_tbAllocations{0};

constexpr const char* kTbQueries[] = {"g", "gam", "vwap f", "order flow imb"};

QList<quorvane::CodexFact> tbFacts(int n) {
    static const char* const kPrefixes[] = {"gloss_", "concept_", "how_", "hist_", "sym_", "product_", "panel_"};
    static const char* const kWords[] = {"gamma",  "vwap",  "fade",    "order", "flow",    "imbalance",
                                         "ladder", "wall",  "tape",    "delta", "auction", "value",
                                         "area",   "sweep", "iceberg", "spread"};
    QList<quorvane::CodexFact> facts;
    for (int i = 0; i < n; ++i) {
        // Fact 35 gets id "gloss_35", title "order fade 35" and alias "imbalance" (35 * 7 % 16 =
        // 5). The number keeps ids and titles distinct.
        quorvane::CodexFact f;
        f.id = QString::fromLatin1(kPrefixes[i % 7]) + QString::number(i);
        f.title = QStringLiteral("%1 %2 %3")
                      .arg(QLatin1String(kWords[i % 16]), QLatin1String(kWords[(i / 16) % 16]), QString::number(i));
        f.aliases = {QString::fromLatin1(kWords[(i * 7) % 16])};
        f.fact = QStringLiteral("What %1 means on the desk.").arg(f.title);
        facts.append(f);
    }
    return facts;
}

void BM_CodexFilterKeystroke(benchmark::State& state) {
    quorvane::testkit::ensureBenchApplication("bench_tools");
    const QList<quorvane::CodexFact> facts = tbFacts(int(state.range(0)));
    // The lambda holds its own copy of the list, so the process-wide source does not depend on
    // this function's locals. It is cleared after the loop.
    quorvane::setCodexFactSource([facts] { return facts; });
    quorvane::CodexWindow window;
    const QString query = QString::fromLatin1(kTbQueries[state.range(1)]);
    for (auto _ : state)
        window.applyFilter(query);
    quorvane::setCodexFactSource({});
    state.SetLabel(kTbQueries[state.range(1)]);
}
// 2,000 facts, each query length.
void tbQueryArgs(benchmark::internal::Benchmark* b) {
    // The first argument is the fact count, the second an index into kTbQueries.
    for (int q = 0; q < int(std::size(kTbQueries)); ++q)
        b->Args({2000, q});
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_CodexFilterKeystroke)->Apply(tbQueryArgs);

void BM_BareWRatioOverTitles(benchmark::State& state) {
    std::vector<std::string> titles;
    for (const quorvane::CodexFact& f : tbFacts(int(state.range(0))))
        titles.push_back(f.title.toLower().toStdString());
    const std::string query = kTbQueries[state.range(1)];
    for (auto _ : state) {
        double best = 0;
        // The cut-off of 0.0 drops no score, so a good early match does not shorten the later
        // comparisons.
        for (const std::string& t : titles)
            best = std::max(best, rapidfuzz::fuzz::WRatio(query, t, 0.0));
        benchmark::DoNotOptimize(best);
    }
    state.SetLabel(kTbQueries[state.range(1)]);
}
BENCHMARK(BM_BareWRatioOverTitles)->Apply(tbQueryArgs);

void BM_RecordChartPaint(benchmark::State& state) {
    double ms = 0.5;
    const long before = g_tbAllocations.load();
    for (auto _ : state) {
        quorvane::PerfOverlay::recordChartPaint(ms);
        // Sweeps 0.5 to 40 in steps of 0.25, then starts again, so the recorded value varies.
        ms = ms < 40 ? ms + 0.25 : 0.5;
    }
    // A total for the run, not per iteration. C++17 evaluates the right side first, so creating
    // the counter entry is not counted.
    state.counters["allocations"] = double(g_tbAllocations.load() - before);
}
BENCHMARK(BM_RecordChartPaint)->Unit(benchmark::kNanosecond);

} // namespace

// Counts every allocation of the process, so the paint path can show it makes none.
void* operator new(std::size_t size) {
    // Relaxed order is enough for a plain count. Direct malloc calls bypass it.
    g_tbAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so a zero size asks for one
    // byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Memory comes from malloc above, so both forms must release it with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK_MAIN();
