// "Now" as the terminal reads it for stamps: the wall clock plus a look at whether it stepped
// against the steady clock (which ages stamps across a step). Read on per-print paths, so its cost
// beside the bare wall-clock read is what matters; threads reading at once show the contention.
#include "selftest/FixedClock.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

namespace {

using namespace quorvane;

void BM_FixedOrWallNowMs(benchmark::State& state) {
    fixedNowMsRef() = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(fixedOrWallNowMs());
}
BENCHMARK(BM_FixedOrWallNowMs)->Threads(1)->Threads(4);

// The peer: the bare wall-clock read, with no look at steps.
void BM_WallClockOnly(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(QDateTime::currentMSecsSinceEpoch());
}
BENCHMARK(BM_WallClockOnly)->Threads(1)->Threads(4);

} // namespace
