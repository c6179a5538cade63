// The quiet queues' wake: a ring and the draining thread's read, on an eventfd beside the pipe
// it replaces where the system has one. The first row is the two calls alone; the second a
// wake across threads, a reader blocked in poll as the window thread's loop is.
#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <atomic>
#include <thread>

#include "data/WakeFd.h"

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

using namespace quorvane;

namespace {

#ifdef Q_OS_UNIX
WakeFd::Kind kindOf(const benchmark::State& state) {
    return state.range(0) == 0 ? WakeFd::Kind::Pipe : WakeFd::Kind::EventFd;
}

void BM_WakeRingDrain(benchmark::State& state) {
    const WakeFd::Kind kind = kindOf(state);
    if (!WakeFd::available(kind)) {
        state.SkipWithError("not on this system");
        return;
    }
    state.SetLabel(kind == WakeFd::Kind::Pipe ? "pipe" : "eventfd");
    const WakeFd fd(kind);
    for (auto _ : state) {
        fd.ring();
        benchmark::DoNotOptimize(fd.drain());
    }
}
BENCHMARK(BM_WakeRingDrain)->Arg(0)->Arg(1);

void BM_WakeAcrossThreads(benchmark::State& state) {
    const WakeFd::Kind kind = kindOf(state);
    if (!WakeFd::available(kind)) {
        state.SkipWithError("not on this system");
        return;
    }
    state.SetLabel(kind == WakeFd::Kind::Pipe ? "pipe" : "eventfd");
    const WakeFd fd(kind);
    std::atomic<int> seen{0};
    std::atomic<bool> done{false};
    std::thread reader([&] {
        pollfd p{fd.readFd(), POLLIN, 0};
        while (!done.load(std::memory_order_acquire)) {
            if (::poll(&p, 1, 50) == 1 && fd.drain())
                seen.fetch_add(1, std::memory_order_release);
        }
    });
    int rung = 0;
    for (auto _ : state) {
        fd.ring();
        ++rung;
        while (seen.load(std::memory_order_acquire) < rung) {
        }
    }
    done.store(true, std::memory_order_release);
    reader.join();
}
BENCHMARK(BM_WakeAcrossThreads)->Arg(0)->Arg(1)->UseRealTime();
#endif

} // namespace
