// A bar cache hit against its peer, the engine's decimated bar query it stands in front of.
#include "data/BarCache.h"
#include "engine_bridge/EngineHandle.h"

#include <benchmark/benchmark.h>

namespace {

// Both benchmarks seed an engine of their own with the same 5,000 bars, one a minute, under an id
// derived from a fixed key, then ask for the same 250 each time.
uint64_t seededSymbol(quorvane::EngineHandle& engine) {
    const uint64_t id = quorvane::EngineHandle::seedForKey(QStringLiteral("BENCH-BARS"));
    std::vector<QuorvaneBar> bars;
    for (int i = 0; i < 5000; ++i)
        bars.push_back(QuorvaneBar{1'700'000'000 + i * 60, 1, 2, 0.5, 1.5, 10, 0, 0});
    engine.ingestBars(id, bars);
    return id;
}

void BM_BarCacheHit(benchmark::State& state) {
    quorvane::EngineHandle engine;
    const uint64_t id = seededSymbol(engine);
    // The arguments don't change between passes, so any filling of the cache falls on the first
    // and is spread over the rest.
    for (auto _ : state)
        benchmark::DoNotOptimize(quorvane::BarCache::instance().get(&engine, 250, id, 60'000));
}
BENCHMARK(BM_BarCacheHit);

void BM_EngineDecimatedBars(benchmark::State& state) {
    quorvane::EngineHandle engine;
    const uint64_t id = seededSymbol(engine);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.getDecimatedBars(250, id));
}
BENCHMARK(BM_EngineDecimatedBars);

} // namespace
