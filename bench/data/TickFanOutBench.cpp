// The tick fan-out of a busy drain: 4,096 prints over the symbols a default desk streams, from the
// coalescer's drain through the feed to its tick receivers (which here only read the symbol),
// against the peer that reads the same events' symbols and prices straight out of the batch.
#include "data/MarketFeed.h"
#include "data/TickCoalescer.h"
#include "data/TickEvent.h"

#include "BenchApp.h"

#include <QObject>
#include <benchmark/benchmark.h>
#include <iterator>

namespace {

using namespace quorvane;

constexpr int kDrainPrints = 4096;
const char* const kDeskSymbols[] = {"ES", "NQ", "YM", "RTY", "CL", "GC", "BTC-PERP", "ETH-PERP", "SPY"};

// Each iteration queues the drain's prints untimed and times the drain alone.
void timeDeskDrains(benchmark::State& state, TickCoalescer& coalescer) {
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kDrainPrints; ++i) {
            TickEvent ev;
            ev.kind = TickEvent::kTrade;
            ev.price = 5000.0 + 0.25 * (i % 40);
            ev.setText(kDeskSymbols[i % std::size(kDeskSymbols)]);
            coalescer.pushOrDrop(ev);
        }
        state.ResumeTiming();
        coalescer.onDrainTimer();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDrainPrints);
}

void BM_TickFanOutDeskDrain(benchmark::State& state) {
    testkit::ensureBenchApplication("bench_data");
    TickCoalescer coalescer(8192, 60);
    MarketFeed feed(&coalescer);
    feed.connectEngineEvents(nullptr);
    qsizetype letters = 0;
    feed.receivers().ticks.fill(TickReceiver::Watchlist,
                                [&](const QString& symbol, double) { letters += symbol.size(); });
    timeDeskDrains(state, coalescer);
    benchmark::DoNotOptimize(letters);
}
BENCHMARK(BM_TickFanOutDeskDrain)->Unit(benchmark::kMicrosecond);

// The peer: the drain handed to a slot that reads each print's symbol bytes and price.
void BM_TickDrainReadInPlace(benchmark::State& state) {
    testkit::ensureBenchApplication("bench_data");
    TickCoalescer coalescer(8192, 60);
    size_t letters = 0;
    QObject ctx;
    QObject::connect(&coalescer, &TickCoalescer::ticks, &ctx, [&](const TickBatch& events) {
        for (const TickEvent& event : events)
            letters += event.textView().size();
    });
    timeDeskDrains(state, coalescer);
    benchmark::DoNotOptimize(letters);
}
BENCHMARK(BM_TickDrainReadInPlace)->Unit(benchmark::kMicrosecond);

} // namespace
