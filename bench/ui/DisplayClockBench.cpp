// Display clock cost per call in each mode, beside the bare C library conversion.
#include "core/DisplayClock.h"

#include <QByteArray>
#include <QDateTime>

#include <benchmark/benchmark.h>

namespace quorvane {
namespace {

// Times the display clock's conversions in three modes, the New York session offset and a plain
// gmtime_r. The mode benchmarks call select before their loop, because the setting outlives a run,
// and then step through time from this common start.
constexpr long kStart = 1700000000;

// Any mode other than 0 or 1 gives the custom zone, the one case that passes a zone name.
void select(int mode) {
    switch (mode) {
    case 0:
        setDisplayClock(DisplayTzMode::Exchange, {});
        break;
    case 1:
        setDisplayClock(DisplayTzMode::Local, {});
        break;
    default:
        setDisplayClock(DisplayTzMode::Custom, "Asia/Kolkata");
        break;
    }
}

void BM_DisplayTm(benchmark::State& state) {
    select(int(state.range(0)));
    std::tm out{};
    long t = kStart;
    for (auto _ : state) {
        displayTm(t, &out);
        // A step of 61 seconds lands in a new minute on each call, so a result kept for the same
        // second or minute cannot be reused: 1700000000 is at second 20, the next at second 21 of
        // the following minute.
        t += 61;
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_DisplayTm)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2);

void BM_DisplaySuffix(benchmark::State& state) {
    select(int(state.range(0)));
    char buf[12];
    long t = kStart;
    for (auto _ : state) {
        benchmark::DoNotOptimize(displaySuffix(t, buf, sizeof buf));
        t += 61;
    }
}
BENCHMARK(BM_DisplaySuffix)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2);

void BM_DisplayDateTime(benchmark::State& state) {
    select(int(state.range(0)));
    QDateTime dt = QDateTime::fromSecsSinceEpoch(kStart, Qt::UTC);
    for (auto _ : state) {
        benchmark::DoNotOptimize(displayDateTime(dt));
        // addSecs returns a new value, and its cost is part of the measured time.
        dt = dt.addSecs(61);
    }
}
BENCHMARK(BM_DisplayDateTime)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2);

// The zone is an argument here, so there is no mode to select.
void BM_SessionOffsetNewYork(benchmark::State& state) {
    long t = kStart;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sessionUtcOffsetSec(SessionTz::NewYork, t));
        t += 61;
    }
}
BENCHMARK(BM_SessionOffsetNewYork);

// Peer: the plain UTC conversion each exchange call includes.
void BM_GmtimeOnly(benchmark::State& state) {
    std::tm out{};
    std::time_t t = kStart;
    for (auto _ : state) {
        gmtime_r(&t, &out);
        t += 61;
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_GmtimeOnly);

} // namespace
} // namespace quorvane
