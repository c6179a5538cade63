// The narrator's hot path, each beside its peer: the per-trade entry over a 4,096-print batch
// with a tenth of it on the focus symbol and the tape lane on, against the bare focus compare and
// last-price store every print pays anyway (settings are read once per 750 ms, never per print);
// the tape detector's feed in prints per second, with the allocations it makes once warm counted
// (there should be none); and two guards, a cross-market read of five partners over 300 minutes
// and the resting-order read of a 40-level book.
#include <QCoreApplication>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "voice/narration/ShipWatch.h"
#include "voice/tape/TapeDetector.h"
#include "voice/xmarket/xmarket.h"

namespace {

std::atomic<long long> gAllocations{0};

} // namespace

void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace quorvane;

namespace {

struct NarrationBenchWorld {
    int argc = 1;
    char name[16] = "bench_narration";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    NarrationBenchWorld() {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
    }
};

NarrationBenchWorld& world() {
    static NarrationBenchWorld w;
    return w;
}

TradeTickList batchAtTenthFocus() {
    TradeTickList batch;
    batch.reserve(4096);
    const QString others[] = {QStringLiteral("ES"), QStringLiteral("CL"), QStringLiteral("GC"), QStringLiteral("RTY")};
    int64_t us = 1790792781129000LL;
    for (int i = 0; i < 4096; ++i) {
        us += 250;
        const bool focus = i % 10 == 0;
        batch.append(TradeTick{focus ? QStringLiteral("NQ") : others[i % 4], 30800 + 0.25 * (i % 16), double(1 + i % 3),
                               i % 2 == 0, us});
    }
    return batch;
}

void BM_OnTradeExBatch(benchmark::State& state) {
    world();
    ShipWatch watch;
    watch.setFocusSymbol(QStringLiteral("NQ"));
    watch.gate();
    const TradeTickList batch = batchAtTenthFocus();
    for (auto _ : state) {
        for (const TradeTick& t : batch)
            watch.onTradeEx(t.symbol, t.price, t.size, t.buy, t.timeUs);
    }
    state.SetItemsProcessed(state.iterations() * batch.size());
}
BENCHMARK(BM_OnTradeExBatch);

// The peer: what every print costs the narrator before anything is detected.
void BM_FocusCompareAndLastPrice(benchmark::State& state) {
    const TradeTickList batch = batchAtTenthFocus();
    const QString focus = QStringLiteral("NQ");
    QHash<QString, double> last;
    int hits = 0;
    for (auto _ : state) {
        for (const TradeTick& t : batch) {
            hits += t.symbol == focus ? 1 : 0;
            if (t.price > 0)
                last.insert(t.symbol, t.price);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * batch.size());
}
BENCHMARK(BM_FocusCompareAndLastPrice);

void BM_TapeDetectorFeed(benchmark::State& state) {
    tape::Detector d;
    tape::Thresholds th;
    tape::measuredDefaults(QStringLiteral("NQ"), &th);
    d.configure(th);
    tape::EventList events;
    events.reserve(1024);
    int64_t us = 1790792781129000LL;
    // Warm: every price key the run will see exists.
    for (int i = 0; i < 64; ++i)
        d.feed(30800 + 0.25 * (i % 32), 1, i % 2 == 0, us += 100000, &events, 0);
    long long allocations = 0;
    long long prints = 0;
    for (auto _ : state) {
        events.clear();
        const long long before = gAllocations.load(std::memory_order_relaxed);
        for (int i = 0; i < 1000; ++i)
            d.feed(30800 + 0.25 * (i % 32), 1 + i % 3, i % 2 == 0, us += 7000, &events, 0);
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        prints += 1000;
    }
    state.SetItemsProcessed(prints);
    state.counters["allocs_per_print"] = benchmark::Counter(double(allocations) / double(prints ? prints : 1));
}
BENCHMARK(BM_TapeDetectorFeed);

void BM_CrossReadPure(benchmark::State& state) {
    xmarket::MinuteSeries focus;
    QList<xmarket::PartnerSeries> partners;
    for (int p = 0; p < 5; ++p)
        partners.append({QStringLiteral("P%1").arg(p), {}});
    double f = 20000, q[5] = {5000, 2000, 40000, 1.1, 2300};
    for (int i = 0; i < 300; ++i) {
        const int64_t t = 1800000000 + 60LL * i;
        f *= 1 + 0.0003 * std::sin(i * 0.37);
        focus.insert(t, f);
        for (int p = 0; p < 5; ++p) {
            q[p] *= 1 + 0.0003 * std::sin(i * 0.37 + p);
            partners[p].series.insert(t, q[p]);
        }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(xmarket::crossReadPure(focus, partners));
}
BENCHMARK(BM_CrossReadPure);

void BM_FeedDepthBookPure(benchmark::State& state) {
    world();
    ShipWatch watch;
    DepthBook book;
    book.tick = 0.25;
    for (int i = 0; i < 20; ++i) {
        book.bids.append({5000 - 0.25 * i, uint32_t(10 + i % 7)});
        book.asks.append({5000.25 + 0.25 * i, uint32_t(10 + i % 5)});
    }
    int n = 0;
    for (auto _ : state) {
        book.bids[n % 20].second = (n % 40 == 0) ? 900 : 12;
        benchmark::DoNotOptimize(watch.feedDepthBookPure(QStringLiteral("ES"), book, 0));
        ++n;
    }
}
BENCHMARK(BM_FeedDepthBookPure);

} // namespace

BENCHMARK_MAIN();
