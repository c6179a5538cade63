// The tick fan-out of a busy drain: 4,096 prints over the symbols a default desk streams, from the
// coalescer's drain through the feed to its tick receivers (which here only read the symbol),
// against the peer that reads the same events' symbols and prices straight out of the batch.
#include "data/MarketFeed.h"
#include "data/TickCoalescer.h"
#include "data/TickEvent.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <iterator>
#include <memory>

namespace {

using namespace quorvane;

void tickBenchApp() {
    static int argc = 1;
    static char name[] = "bench_data";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
}

constexpr int kDrainPrints = 4096;
const char* const kDeskSymbols[] = {"ES", "NQ", "YM", "RTY", "CL", "GC", "BTC-PERP", "ETH-PERP", "SPY"};

void pushDeskDrain(TickCoalescer& coalescer) {
    for (int i = 0; i < kDrainPrints; ++i) {
        TickEvent ev;
        ev.kind = TickEvent::kTrade;
        ev.price = 5000.0 + 0.25 * (i % 40);
        ev.setText(kDeskSymbols[i % std::size(kDeskSymbols)]);
        coalescer.pushOrDrop(ev);
    }
}

void BM_TickFanOutDeskDrain(benchmark::State& state) {
    tickBenchApp();
    TickCoalescer coalescer(8192, 60);
    MarketFeed feed(&coalescer);
    feed.connectEngineEvents(nullptr);
    qsizetype letters = 0;
    feed.receivers().ticks.fill(TickReceiver::Watchlist,
                                [&](const QString& symbol, double) { letters += symbol.size(); });
    for (auto _ : state) {
        state.PauseTiming();
        pushDeskDrain(coalescer);
        state.ResumeTiming();
        coalescer.onDrainTimer();
    }
    benchmark::DoNotOptimize(letters);
    state.SetItemsProcessed(int64_t(state.iterations()) * kDrainPrints);
}
BENCHMARK(BM_TickFanOutDeskDrain)->Unit(benchmark::kMicrosecond);

// The peer: the drain handed to a slot that reads each print's symbol bytes and price.
void BM_TickDrainReadInPlace(benchmark::State& state) {
    tickBenchApp();
    TickCoalescer coalescer(8192, 60);
    size_t letters = 0;
    QObject ctx;
    QObject::connect(&coalescer, &TickCoalescer::ticks, &ctx, [&](const TickBatch& events) {
        for (const TickEvent& event : events)
            letters += event.textView().size();
    });
    for (auto _ : state) {
        state.PauseTiming();
        pushDeskDrain(coalescer);
        state.ResumeTiming();
        coalescer.onDrainTimer();
    }
    benchmark::DoNotOptimize(letters);
    state.SetItemsProcessed(int64_t(state.iterations()) * kDrainPrints);
}
BENCHMARK(BM_TickDrainReadInPlace)->Unit(benchmark::kMicrosecond);

} // namespace
