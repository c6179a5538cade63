// Bar registry cost against series size: ingest (copy in), recent and decimated reads.
#include "quorvane_engine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<QuorvaneBar> makeSeries(std::size_t n) {
    std::vector<QuorvaneBar> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = 5800.0 + double(i % 97) * 0.25;
        v[i] =
            QuorvaneBar{std::int64_t(1700000000 + i * 60), x, x + 1.5, x - 1.25, x + 0.5, 100.0 + double(i % 13), 0, 0};
    }
    return v;
}

void BM_IngestBars(benchmark::State& state) {
    const auto bars = makeSeries(std::size_t(state.range(0)));
    // The key stays the same, so from the second iteration on the ingest meets a key it has
    // already been given.
    for (auto _ : state)
        benchmark::DoNotOptimize(quorvane_ingest_bars(0x1234, bars.data(), bars.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IngestBars)->RangeMultiplier(10)->Range(100, 1000000);

void BM_RecentBars(benchmark::State& state) {
    const auto bars = makeSeries(std::size_t(state.range(0)));
    // Ingested once, outside the timed loop, under a key that the other benchmarks here don't use.
    quorvane_ingest_bars(0x2345, bars.data(), bars.size());
    for (auto _ : state) {
        QuorvaneBar* out = nullptr;
        std::size_t n = 0;
        quorvane_get_recent_bars(std::size_t(state.range(1)), 0x2345, &out, &n);
        benchmark::DoNotOptimize(out);
        // The count must be the one returned with the buffer. Freeing is part of the timed read,
        // and without it each iteration would leak its copy.
        quorvane_free_bars(out, n);
    }
}
// Six runs, series size by bars asked for; 100 with 500 asks for more than the series holds.
BENCHMARK(BM_RecentBars)->ArgsProduct({{100, 10000, 1000000}, {2, 500}});

void BM_DecimatedBars(benchmark::State& state) {
    const auto bars = makeSeries(std::size_t(state.range(0)));
    quorvane_ingest_bars(0x3456, bars.data(), bars.size());
    for (auto _ : state) {
        QuorvaneBar* out = nullptr;
        std::size_t n = 0;
        quorvane_get_decimated_bars(std::size_t(state.range(1)), 0x3456, &out, &n);
        benchmark::DoNotOptimize(out);
        quorvane_free_bars(out, n);
    }
    // The rate counts the bars of the source series, not those returned: a read of 120 out of
    // 1,000,000 counts as 1,000,000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecimatedBars)->ArgsProduct({{1000, 100000, 1000000}, {120, 2000}});

} // namespace
