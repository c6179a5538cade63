// Events per second through EventDispatcher: a worker thread raises events through the
// engine callback and the GUI thread's loop delivers the signals.
#include "engine_bridge/EventDispatcher.h"

#include "quorvane_engine.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>

using quorvane::EventDispatcher;

namespace {

// The worker raises while this thread, where d lives, spins the event loop until all of the batch
// has arrived; starting and joining the thread are timed too.
void BM_DispatcherSymbolTicks(benchmark::State& state) {
    const int batch = int(state.range(0));
    EventDispatcher d;
    long received = 0;
    // With d as context the lambda runs in d's thread even when a worker raises the event, so a
    // plain long is enough for the count.
    QObject::connect(&d, &EventDispatcher::symbolTickReceived, &d, [&](const QString&, double) { ++received; });
    std::uint8_t tick[32] = {};
    tick[0] = 3;
    std::memcpy(tick + 1, "ESZ", 3);
    const double price = 5827.25;
    std::memcpy(tick + 24, &price, 8);
    for (auto _ : state) {
        received = 0;
        std::thread worker([&] {
            for (int i = 0; i < batch; ++i)
                EventDispatcher::onEvent("symbol_tick", tick, sizeof tick, nullptr);
        });
        // Leaves only at the full count, so every raised event must produce exactly one signal.
        while (received < batch)
            QCoreApplication::processEvents();
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_DispatcherSymbolTicks)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Raises through the engine's own export instead of calling onEvent directly, so the engine's path
// to the callback is timed as well.
void BM_DispatcherHeartbeatsThroughEngine(benchmark::State& state) {
    const int batch = int(state.range(0));
    EventDispatcher d;
    long received = 0;
    QObject::connect(&d, &EventDispatcher::heartbeatReceived, &d, [&] { ++received; });
    for (auto _ : state) {
        received = 0;
        std::thread worker([&] {
            for (int i = 0; i < batch; ++i)
                quorvane_heartbeat();
        });
        while (received < batch)
            QCoreApplication::processEvents();
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_DispatcherHeartbeatsThroughEngine)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DispatcherDecodeOnly(benchmark::State& state) {
    // The raising thread's share: copy, decode and post, without delivery.
    EventDispatcher d;
    std::uint8_t tick[32] = {3, 'E', 'S', 'Z'};
    long n = 0;
    for (auto _ : state) {
        EventDispatcher::onEvent("symbol_tick", tick, sizeof tick, nullptr);
        // Nothing is delivered while timing runs, so the posted events pile up; draining them
        // every 4096 bounds the queue and keeps the costly pauses rare.
        if (++n % 4096 == 0) {
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    // Delivers the remainder while d still exists: after 10,000 iterations, 1,808 events are left
    // since the drain at 8,192.
    QCoreApplication::processEvents();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatcherDecodeOnly);

} // namespace

int main(int argc, char** argv) {
    // The application object must exist before a benchmark calls processEvents, hence a
    // written-out main.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
