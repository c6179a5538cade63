// Option formulas: one greeks record, and implied volatility over a 500-strike chain in
// the ordinary (Newton) case and the worst case (every strike falls back to bisection).
#include "quorvane_engine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_ComputeGreeks(benchmark::State& state) {
    QuorvaneGreeks g{};
    double k = 5800;
    for (auto _ : state) {
        quorvane_compute_greeks(5827.25, k, 30.0 / 365, 0.2, 0.05, true, &g);
        benchmark::DoNotOptimize(g);
        k = k > 5900 ? 5800 : k + 0.25;
    }
}
BENCHMARK(BM_ComputeGreeks);

struct Quote {
    double strike, price;
};

std::vector<Quote> chain(bool worstCase) {
    std::vector<Quote> q;
    for (int i = 0; i < 500; ++i) {
        const double K = worstCase ? 7000.0 + i * 5.0 : 5200.0 + i * 2.5;
        QuorvaneGreeks g{};
        quorvane_compute_greeks(5827.25, K, 30.0 / 365, 0.22, 0.05, true, &g);
        // Far-out strikes priced at a tick: vega is negligible at the start value.
        q.push_back({K, worstCase ? 0.01 : g.price});
    }
    return q;
}

void BM_SolveIvChain(benchmark::State& state) {
    const auto quotes = chain(state.range(0) != 0);
    for (auto _ : state) {
        for (const Quote& q : quotes) {
            double iv = 0;
            benchmark::DoNotOptimize(quorvane_solve_iv(5827.25, q.strike, 30.0 / 365, 0.05, true, q.price, &iv));
            benchmark::DoNotOptimize(iv);
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(quotes.size()));
    state.SetLabel(state.range(0) ? "500 strikes, bisection worst case" : "500 strikes, Newton");
}
BENCHMARK(BM_SolveIvChain)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
