// Ring push and full drains of the live-stream rings beside boost::lockfree::spsc_queue.
#include <benchmark/benchmark.h>

#include <QObject>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <boost/lockfree/queue.hpp>
#include <boost/lockfree/spsc_queue.hpp>

#include "BenchApp.h"
#include "data/DropOldestRing.h"
#include "data/MpmcDropRing.h"
#include "data/RingSlots.h"
#include "data/SpscQueue.h"
#include "data/TickBatch.h"
#include "data/TickCoalescer.h"
#include "data/TradeBus.h"

using namespace quorvane;

namespace {

constexpr int kBatch = 8192;

// Every member of the benches' event number i, written into `ev` wherever it stands.
inline void fillSampleEvent(TickEvent& ev, uint64_t i) noexcept {
    ev.kind = TickEvent::kTrade;
    ev.side = 0;
    ev.timeNs = 0;
    ev.reserved = 0;
    ev.price = 5000.0 + static_cast<double>(i & 63) * 0.25;
    ev.size = i;
    ev.setText("ESZ6");
}

TickEvent sampleEvent(uint64_t i) {
    TickEvent ev;
    fillSampleEvent(ev, i);
    return ev;
}

template <typename Push, typename Drain>
void pushLoop(benchmark::State& state, Push push, Drain drain) {
    uint64_t n = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            push(sampleEvent(n++));
        state.PauseTiming();
        drain();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["ns_per_push"] = benchmark::Counter(double(state.iterations()) * kBatch,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

static void BM_Push_TickCoalescer(benchmark::State& state) {
    bench::app();
    TickCoalescer c(65536, 60);
    pushLoop(
        state, [&](const TickEvent& e) { c.pushOrDrop(e); },
        [&] {
            while (c.onDrainTimer() > 0) {
            }
        });
}
BENCHMARK(BM_Push_TickCoalescer);

template <typename Ring>
void pushDropOldestLoop(benchmark::State& state) {
    Ring r(65536);
    TickEvent sink;
    pushLoop(
        state, [&](const TickEvent& e) { r.pushDropOldest(e); },
        [&] {
            while (r.tryPop(sink)) {
            }
        });
}

static void BM_Push_MpmcDropRing(benchmark::State& state) { pushDropOldestLoop<MpmcDropRing<TickEvent>>(state); }
BENCHMARK(BM_Push_MpmcDropRing);

// The coalescer's lane: one producer, the oldest giving way when full.
static void BM_Push_DropOldestRing(benchmark::State& state) { pushDropOldestLoop<DropOldestRing<TickEvent>>(state); }
BENCHMARK(BM_Push_DropOldestRing);

static void BM_Push_SpscQueue(benchmark::State& state) {
    SpscQueue<TickEvent> q(65536);
    TickEvent sink;
    pushLoop(
        state, [&](const TickEvent& e) { q.tryPush(e); },
        [&] {
            while (q.tryPop(sink)) {
            }
        });
}
BENCHMARK(BM_Push_SpscQueue);

static void BM_Push_BoostSpsc(benchmark::State& state) {
    boost::lockfree::spsc_queue<TickEvent> q(65536);
    TickEvent sink;
    pushLoop(
        state, [&](const TickEvent& e) { q.push(e); },
        [&] {
            while (q.pop(sink)) {
            }
        });
}
BENCHMARK(BM_Push_BoostSpsc);

// The trade bus's peer: boost's queue taking the bus's own 64-byte record, built from the same
// values with the symbol's text and key copied in, as the bus's push does.
static void BM_Push_BoostSpscTrades(benchmark::State& state) {
    boost::lockfree::spsc_queue<TradeBus::Pod> q(131072);
    const TradeBus::SymbolTag tag = TradeBus::symbolTag(QStringLiteral("ESZ6"));
    TradeBus::Pod sink;
    uint64_t n = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i, ++n) {
            TradeBus::Pod pod;
            pod.price = 5000.0 + double(n & 63) * 0.25;
            pod.size = double(n & 7);
            pod.timeUs = int64_t(n);
            pod.symbolKey = tag.key;
            std::memcpy(pod.text, tag.text, sizeof(pod.text));
            pod.buy = n & 1;
            q.push(pod);
        }
        state.PauseTiming();
        while (q.pop(sink)) {
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Push_BoostSpscTrades);

static void BM_Push_TradeBus(benchmark::State& state) {
    bench::app();
    TradeBus bus(60, 131072);
    const QString sym = QStringLiteral("ESZ6");
    uint64_t n = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i, ++n)
            bus.pushTrade(sym, 5000.0 + double(n & 63) * 0.25, double(n & 7), n & 1, int64_t(n));
        state.PauseTiming();
        bus.drain();
        bus.drain();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Push_TradeBus);

// The stream client's own path: the symbol's tag is computed once, when the symbol is first
// seen, not on every push.
static void BM_Push_TradeBusTagged(benchmark::State& state) {
    bench::app();
    TradeBus bus(60, 131072);
    const TradeBus::SymbolTag tag = TradeBus::symbolTag(QStringLiteral("ESZ6"));
    uint64_t n = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i, ++n)
            bus.pushTrade(tag, 5000.0 + double(n & 63) * 0.25, double(n & 7), n & 1, int64_t(n));
        state.PauseTiming();
        bus.drain();
        bus.drain();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Push_TradeBusTagged);

// One push then one pop, over and over: the round trip of an element through a ring that
// stays almost empty, as it does between drains of a quiet feed. `push(i)` queues event
// number i: built and copied in (boost's queues have no way to build an element in its slot),
// or, where the ring has one, written in place as the stream client queues a print.
template <typename Push, typename Pop>
void pushPopLoop(benchmark::State& state, Push push, Pop pop) {
    uint64_t n = 0;
    double sum = 0;
    TickEvent out;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            push(n++);
            pop(out);
            sum += out.price;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

static void BM_PushPop_BoostSpsc(benchmark::State& state) {
    boost::lockfree::spsc_queue<TickEvent> q(65536);
    pushPopLoop(
        state, [&](uint64_t i) { q.push(sampleEvent(i)); }, [&](TickEvent& o) { q.pop(o); });
}
BENCHMARK(BM_PushPop_BoostSpsc);

static void BM_PushPop_SpscQueue(benchmark::State& state) {
    SpscQueue<TickEvent> q(65536);
    pushPopLoop(
        state, [&](uint64_t i) { q.tryPush(sampleEvent(i)); }, [&](TickEvent& o) { q.tryPop(o); });
}
BENCHMARK(BM_PushPop_SpscQueue);

// The coalescer's lane as the stream client feeds it: each event written in its slot.
static void BM_PushPop_DropOldestRing(benchmark::State& state) {
    DropOldestRing<TickEvent> r(65536);
    pushPopLoop(
        state, [&](uint64_t i) { r.emplaceDropOldest([i](TickEvent& ev) noexcept { fillSampleEvent(ev, i); }); },
        [&](TickEvent& o) { r.tryPop(o); });
}
BENCHMARK(BM_PushPop_DropOldestRing);

// The same lane given events built first and copied in, as boost's queue takes them.
static void BM_PushPop_DropOldestRingCopiedIn(benchmark::State& state) {
    DropOldestRing<TickEvent> r(65536);
    pushPopLoop(
        state, [&](uint64_t i) { r.pushDropOldest(sampleEvent(i)); }, [&](TickEvent& o) { r.tryPop(o); });
}
BENCHMARK(BM_PushPop_DropOldestRingCopiedIn);

// The several-producer ring with one producing thread, which owns it and claims without a
// locked instruction.
static void BM_PushPop_MpmcDropRing(benchmark::State& state) {
    MpmcDropRing<TickEvent> r(65536);
    pushPopLoop(
        state, [&](uint64_t i) { r.pushDropOldest(sampleEvent(i)); }, [&](TickEvent& o) { r.tryPop(o); });
}
BENCHMARK(BM_PushPop_MpmcDropRing);

namespace {
// A second thread's push takes the ring back from the bench's thread for every producer, and its
// event is taken out again: from here on each push claims by compare-and-swap, as with several
// producers, until the bench's thread has pushed alone for the ring's spell and owns it again.
void shareWithAnotherThread(MpmcDropRing<TickEvent>& r) {
    r.pushDropOldest(sampleEvent(0));
    std::thread([&r] { r.pushDropOldest(sampleEvent(0)); }).join();
    TickEvent out[2];
    r.tryPopBatch(out, 2);
}
} // namespace

// The same ring once a second producer has pushed into it and gone quiet: the first 4,096 pushes
// claim as one of several, the rest as the owner again.
static void BM_PushPop_MpmcDropRingShared(benchmark::State& state) {
    MpmcDropRing<TickEvent> r(65536);
    shareWithAnotherThread(r);
    pushPopLoop(
        state, [&](uint64_t i) { r.pushDropOldest(sampleEvent(i)); }, [&](TickEvent& o) { r.tryPop(o); });
}
BENCHMARK(BM_PushPop_MpmcDropRingShared);

namespace {
// A ring whose spell never ends: once shared it stays so, as while other producers keep pushing.
// Its rows show what the compare-and-swap claim costs several producers.
constexpr uint64_t kNeverOwnedAgain = ~uint64_t(0);
} // namespace

static void BM_PushPop_MpmcDropRingSharedForGood(benchmark::State& state) {
    MpmcDropRing<TickEvent> r(65536, kNeverOwnedAgain);
    shareWithAnotherThread(r);
    pushPopLoop(
        state, [&](uint64_t i) { r.pushDropOldest(sampleEvent(i)); }, [&](TickEvent& o) { r.tryPop(o); });
}
BENCHMARK(BM_PushPop_MpmcDropRingSharedForGood);

// The floor under a plain copy in the loop above: the same events written to the next slot of
// a plain array as large as the rings and read back, with no index published or checked and
// nothing to synchronise. Most of it is the copy of an event the caller has just built: the
// caller stores it member by member, the copy loads it back in 16-byte moves and waits for those
// stores to reach the cache. Our rings copy an event in a word at a time, which takes each
// member from the store that wrote it, and one fed in place skips the copy: both come in under
// this floor.
namespace {
class PlainSlots {
public:
    explicit PlainSlots(size_t count) : m_mask(count - 1), m_cells(new Cell[count]) {}
    void push(const TickEvent& e) noexcept { m_cells[m_head++ & m_mask].value = e; }
    void pop(TickEvent& out) noexcept { out = m_cells[m_tail++ & m_mask].value; }
    size_t popRun(TickEvent* out, size_t max) noexcept {
        // In at most two contiguous stretches, as the rings copy a run out.
        const size_t n = std::min<size_t>(max, m_head - m_tail);
        const size_t start = m_tail & m_mask;
        const size_t first = std::min(n, m_mask + 1 - start);
        for (size_t i = 0; i < first; ++i)
            out[i] = m_cells[start + i].value;
        for (size_t i = first; i < n; ++i)
            out[i] = m_cells[i - first].value;
        m_tail += n;
        return n;
    }

private:
    struct alignas(64) Cell {
        TickEvent value;
    };
    const size_t m_mask;
    std::unique_ptr<Cell[]> m_cells;
    size_t m_head = 0;
    size_t m_tail = 0;
};
} // namespace

static void BM_PushPop_PlainSlotsFloor(benchmark::State& state) {
    PlainSlots q(65536);
    pushPopLoop(
        state, [&](uint64_t i) { q.push(sampleEvent(i)); }, [&](TickEvent& o) { q.pop(o); });
}
BENCHMARK(BM_PushPop_PlainSlotsFloor);

// Runs of 64: a producer pushes 64 events one by one, then the consumer takes the run at once
// (boost with its own batch pop), as a drain timer meets a burst.
template <typename Push, typename PopRun>
void pushPopRunsLoop(benchmark::State& state, Push push, PopRun popRun) {
    uint64_t n = 0;
    double sum = 0;
    TickEvent out[64];
    for (auto _ : state) {
        for (int r = 0; r < kBatch / 64; ++r) {
            for (int i = 0; i < 64; ++i)
                push(n++);
            const size_t got = popRun(out);
            for (size_t i = 0; i < got; ++i)
                sum += out[i].price;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

static void BM_PushPopRuns64_BoostSpsc(benchmark::State& state) {
    boost::lockfree::spsc_queue<TickEvent> q(65536);
    pushPopRunsLoop(
        state, [&](uint64_t i) { q.push(sampleEvent(i)); }, [&](TickEvent* o) { return q.pop(o, 64); });
}
BENCHMARK(BM_PushPopRuns64_BoostSpsc);

static void BM_PushPopRuns64_DropOldestRing(benchmark::State& state) {
    DropOldestRing<TickEvent> r(65536);
    pushPopRunsLoop(
        state, [&](uint64_t i) { r.pushDropOldest(sampleEvent(i)); },
        [&](TickEvent* o) { return r.tryPopBatch(o, 64); });
}
BENCHMARK(BM_PushPopRuns64_DropOldestRing);

// The shared ring as a coalescer's extra producers feed it through `emplaceOrDrop`: each
// event written in the cell its push has claimed (boost's queue copies a built one in).
static void BM_PushPopRuns64_MpmcDropRing(benchmark::State& state) {
    MpmcDropRing<TickEvent> r(65536);
    pushPopRunsLoop(
        state, [&](uint64_t i) { r.emplaceDropOldest([i](TickEvent& ev) noexcept { fillSampleEvent(ev, i); }); },
        [&](TickEvent* o) { return r.tryPopBatch(o, 64); });
}
BENCHMARK(BM_PushPopRuns64_MpmcDropRing);

// The same ring given events built first and copied in.
static void BM_PushPopRuns64_MpmcDropRingCopiedIn(benchmark::State& state) {
    MpmcDropRing<TickEvent> r(65536);
    pushPopRunsLoop(
        state, [&](uint64_t i) { r.pushDropOldest(sampleEvent(i)); },
        [&](TickEvent* o) { return r.tryPopBatch(o, 64); });
}
BENCHMARK(BM_PushPopRuns64_MpmcDropRingCopiedIn);

// Both once shared, see above, and the same as the ring stays shared.
static void BM_PushPopRuns64_MpmcDropRingShared(benchmark::State& state) {
    MpmcDropRing<TickEvent> r(65536);
    shareWithAnotherThread(r);
    pushPopRunsLoop(
        state, [&](uint64_t i) { r.emplaceDropOldest([i](TickEvent& ev) noexcept { fillSampleEvent(ev, i); }); },
        [&](TickEvent* o) { return r.tryPopBatch(o, 64); });
}
BENCHMARK(BM_PushPopRuns64_MpmcDropRingShared);

static void BM_PushPopRuns64_MpmcDropRingCopiedInShared(benchmark::State& state) {
    MpmcDropRing<TickEvent> r(65536);
    shareWithAnotherThread(r);
    pushPopRunsLoop(
        state, [&](uint64_t i) { r.pushDropOldest(sampleEvent(i)); },
        [&](TickEvent* o) { return r.tryPopBatch(o, 64); });
}
BENCHMARK(BM_PushPopRuns64_MpmcDropRingCopiedInShared);

static void BM_PushPopRuns64_MpmcDropRingSharedForGood(benchmark::State& state) {
    MpmcDropRing<TickEvent> r(65536, kNeverOwnedAgain);
    shareWithAnotherThread(r);
    pushPopRunsLoop(
        state, [&](uint64_t i) { r.emplaceDropOldest([i](TickEvent& ev) noexcept { fillSampleEvent(ev, i); }); },
        [&](TickEvent* o) { return r.tryPopBatch(o, 64); });
}
BENCHMARK(BM_PushPopRuns64_MpmcDropRingSharedForGood);

static void BM_PushPopRuns64_MpmcDropRingCopiedInSharedForGood(benchmark::State& state) {
    MpmcDropRing<TickEvent> r(65536, kNeverOwnedAgain);
    shareWithAnotherThread(r);
    pushPopRunsLoop(
        state, [&](uint64_t i) { r.pushDropOldest(sampleEvent(i)); },
        [&](TickEvent* o) { return r.tryPopBatch(o, 64); });
}
BENCHMARK(BM_PushPopRuns64_MpmcDropRingCopiedInSharedForGood);

// Runs of 64 handed over as runs: a producer pushes events first..first+63 with one call, then
// the consumer takes the run at once, as a burst handed on whole meets a drain.
template <typename PushRun, typename PopRun>
void pushRunsPopRunsLoop(benchmark::State& state, PushRun pushRun, PopRun popRun) {
    uint64_t n = 0;
    double sum = 0;
    TickEvent out[64];
    for (auto _ : state) {
        for (int r = 0; r < kBatch / 64; ++r) {
            pushRun(n);
            n += 64;
            const size_t got = popRun(out);
            for (size_t i = 0; i < got; ++i)
                sum += out[i].price;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// The run built first, then copied in with boost's own run push.
static void BM_PushRunsPopRuns64_BoostSpsc(benchmark::State& state) {
    boost::lockfree::spsc_queue<TickEvent> q(65536);
    TickEvent run[64];
    pushRunsPopRunsLoop(
        state,
        [&](uint64_t first) {
            for (int i = 0; i < 64; ++i)
                fillSampleEvent(run[i], first + i);
            q.push(run, 64);
        },
        [&](TickEvent* o) { return q.pop(o, 64); });
}
BENCHMARK(BM_PushRunsPopRuns64_BoostSpsc);

// The several-producer ring given the same built run: one claim of the write index for the run.
static void BM_PushRunsPopRuns64_MpmcDropRingCopiedIn(benchmark::State& state) {
    MpmcDropRing<TickEvent> r(65536);
    TickEvent run[64];
    pushRunsPopRunsLoop(
        state,
        [&](uint64_t first) {
            for (int i = 0; i < 64; ++i)
                fillSampleEvent(run[i], first + i);
            r.pushRunDropOldest(run, 64);
        },
        [&](TickEvent* o) { return r.tryPopBatch(o, 64); });
}
BENCHMARK(BM_PushRunsPopRuns64_MpmcDropRingCopiedIn);

// The same run written in the cells its one claim took.
static void BM_PushRunsPopRuns64_MpmcDropRing(benchmark::State& state) {
    MpmcDropRing<TickEvent> r(65536);
    pushRunsPopRunsLoop(
        state,
        [&](uint64_t first) {
            r.emplaceRunDropOldest(64, [first](TickEvent& ev, size_t k) noexcept { fillSampleEvent(ev, first + k); });
        },
        [&](TickEvent* o) { return r.tryPopBatch(o, 64); });
}
BENCHMARK(BM_PushRunsPopRuns64_MpmcDropRing);

// Runs of 64 into a ring kept full, the consumer taking 48 a run, as a drain a little behind a
// burst: every run meets the full ring and goes an element at a time, each a claim. Once a
// visitor has pushed, the producer is alone again; "owned" is the share of runs after which it
// owns the ring, beside the ring it owned from the start.
void pushRunsIntoAFullRingLoop(benchmark::State& state, MpmcDropRing<TickEvent>& r) {
    TickEvent run[64], out[48];
    for (int i = 0; i < 64; ++i)
        fillSampleEvent(run[i], uint64_t(i));
    while (r.pushRunDropOldest(run, 64) == 0) {
    }
    uint64_t runs = 0, owned = 0;
    double sum = 0;
    for (auto _ : state) {
        for (int k = 0; k < kBatch / 64; ++k) {
            r.pushRunDropOldest(run, 64);
            owned += r.ownedByCallingThread();
            ++runs;
            const size_t got = r.tryPopBatch(out, 48);
            for (size_t i = 0; i < got; ++i)
                sum += out[i].price;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["owned"] = runs ? double(owned) / double(runs) : 0;
    state.SetItemsProcessed(state.iterations() * kBatch);
}

static void BM_PushRunsIntoFullRing64_MpmcDropRingOwned(benchmark::State& state) {
    MpmcDropRing<TickEvent> r(4096);
    pushRunsIntoAFullRingLoop(state, r);
}
BENCHMARK(BM_PushRunsIntoFullRing64_MpmcDropRingOwned);

static void BM_PushRunsIntoFullRing64_MpmcDropRingAfterAVisitor(benchmark::State& state) {
    MpmcDropRing<TickEvent> r(4096);
    shareWithAnotherThread(r);
    pushRunsIntoAFullRingLoop(state, r);
}
BENCHMARK(BM_PushRunsIntoFullRing64_MpmcDropRingAfterAVisitor);

// The copy of a run alone: 64 events just written into cells laid as the several-producer ring
// lays them, copied out into the caller's array, three ways. The ring's block copy and the C
// library's copy called through a pointer should meet: both are the library's. The third is the
// copy the compiler expands itself where it can bound the size (at most 64 events here), a string
// move of 8-byte words, which the ring's copy would become without its guard.
namespace {
struct alignas(64) RunCell {
    TickEvent value;
};

template <typename Copy>
void copyRunLoop(benchmark::State& state, Copy copy) {
    std::unique_ptr<RunCell[]> cells(new RunCell[1024]);
    for (size_t i = 0; i < 1024; ++i)
        fillSampleEvent(cells[i].value, i);
    TickEvent out[64];
    double sum = 0;
    size_t start = 0;
    for (auto _ : state) {
        // A run that may end short at the array's end, as a ring's first stretch does.
        const size_t n = std::min<size_t>(64, 1024 - start);
        for (size_t i = 0; i < n; ++i)
            fillSampleEvent(cells[start + i].value, start + i);
        copy(out, cells.get() + start, n);
        sum += out[n - 1].price;
        start = (start + n) & 1023;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 64);
}

// Called through a pointer the compiler cannot see through, so it knows neither the size nor
// the alignment and leaves the copy to the library.
void libraryCopy(void* to, const void* from, size_t bytes) noexcept { std::memcpy(to, from, bytes); }
void (*volatile g_libraryCopy)(void*, const void*, size_t) noexcept = &libraryCopy;
} // namespace

static void BM_CopyRun64_RingCopy(benchmark::State& state) {
    copyRunLoop(state, [](TickEvent* out, const RunCell* cells, size_t n) {
        copyRunBytes(static_cast<void*>(out), static_cast<const void*>(cells), n * sizeof(TickEvent));
    });
}
BENCHMARK(BM_CopyRun64_RingCopy);

static void BM_CopyRun64_LibraryCopy(benchmark::State& state) {
    copyRunLoop(state, [](TickEvent* out, const RunCell* cells, size_t n) {
        g_libraryCopy(static_cast<void*>(out), static_cast<const void*>(cells), n * sizeof(TickEvent));
    });
}
BENCHMARK(BM_CopyRun64_LibraryCopy);

static void BM_CopyRun64_ExpandedCopy(benchmark::State& state) {
    copyRunLoop(state, [](TickEvent* out, const RunCell* cells, size_t n) {
        std::memcpy(static_cast<void*>(out), static_cast<const void*>(cells), n * sizeof(TickEvent));
    });
}
BENCHMARK(BM_CopyRun64_ExpandedCopy);

// The floor of the runs: the same events through a plain array, see above. Boost's run pop
// copies through the C library's block copy, which picks the processor's widest moves at run
// time, as the several-producer ring's does, where this copy is held to the build's; boost can
// come in under it.
static void BM_PushPopRuns64_PlainSlotsFloor(benchmark::State& state) {
    PlainSlots q(65536);
    pushPopRunsLoop(
        state, [&](uint64_t i) { q.push(sampleEvent(i)); }, [&](TickEvent* o) { return q.popRun(o, 64); });
}
BENCHMARK(BM_PushPopRuns64_PlainSlotsFloor);

// The several-producer ring beside boost's own several-producer queue, the same runs of 64
// (boost's queue has no run pop, so its consumer pops up to 64 one at a time). Against the
// single-producer peer above, the ring pays what several producers need: a claim of the write
// index by compare-and-swap on every push and a sequence number per cell, published by each
// push and checked and released by each pop.
static void BM_PushPopRuns64_BoostMpmcQueue(benchmark::State& state) {
    boost::lockfree::queue<TickEvent, boost::lockfree::fixed_sized<true>> q(65534); // the most its fixed node pool holds
    pushPopRunsLoop(
        state, [&](uint64_t i) { q.push(sampleEvent(i)); },
        [&](TickEvent* o) {
            size_t n = 0;
            while (n < 64 && q.pop(o[n]))
                ++n;
            return n;
        });
}
BENCHMARK(BM_PushPopRuns64_BoostMpmcQueue);

// A full drain of 8192 events queued outside the timing, each read by the receiver `connect`
// attaches to the coalescer.
template <typename Connect>
void coalescerDrainLoop(benchmark::State& state, Connect connect) {
    bench::app();
    TickCoalescer c(65536, 60);
    double sum = 0;
    QObject ctx;
    connect(c, ctx, sum);
    uint64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kBatch; ++i)
            c.pushOrDrop(sampleEvent(n++));
        state.ResumeTiming();
        benchmark::DoNotOptimize(c.onDrainTimer());
    }
    benchmark::DoNotOptimize(sum);
    state.counters["us_per_drain"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The coalescer hands the drain on in one `ticks` signal and the receiver walks it; the peer
// calls the same kind of receiver for each popped event.
static void BM_Drain8192_TickCoalescer(benchmark::State& state) {
    coalescerDrainLoop(state, [](TickCoalescer& c, QObject& ctx, double& sum) {
        QObject::connect(&c, &TickCoalescer::ticks, &ctx, [&sum](const TickBatch& events) {
            for (const TickEvent& e : events)
                sum += e.price;
        });
    });
}
BENCHMARK(BM_Drain8192_TickCoalescer)->Unit(benchmark::kMicrosecond);

// The same drain to a receiver of the per-event `tick` signal instead: what a signal per event
// costs on top of the drain.
static void BM_Drain8192_TickCoalescerEachTick(benchmark::State& state) {
    coalescerDrainLoop(state, [](TickCoalescer& c, QObject& ctx, double& sum) {
        QObject::connect(&c, &TickCoalescer::tick, &ctx, [&sum](const TickEvent& e) { sum += e.price; });
    });
}
BENCHMARK(BM_Drain8192_TickCoalescerEachTick)->Unit(benchmark::kMicrosecond);

static void BM_Drain8192_BoostSpsc(benchmark::State& state) {
    boost::lockfree::spsc_queue<TickEvent> q(65536);
    double sum = 0;
    auto receiver = [&sum](const TickEvent& e) { sum += e.price; };
    std::function<void(const TickEvent&)> hop = receiver; // one indirect call per event, like a signal
    uint64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kBatch; ++i)
            q.push(sampleEvent(n++));
        state.ResumeTiming();
        TickEvent ev;
        int count = 0;
        while (count < kBatch && q.pop(ev)) {
            hop(ev);
            ++count;
        }
        benchmark::DoNotOptimize(count);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_Drain8192_BoostSpsc)->Unit(benchmark::kMicrosecond);

// The coalescer's drain loop without its signal: runs popped from a ring, each event handed
// to the same kind of receiver as the peer's, to compare the loops themselves.
template <typename Ring>
void drainRuns(benchmark::State& state) {
    Ring ring(65536);
    double sum = 0;
    auto receiver = [&sum](const TickEvent& e) { sum += e.price; };
    std::function<void(const TickEvent&)> hop = receiver;
    uint64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kBatch; ++i)
            ring.pushDropOldest(sampleEvent(n++));
        state.ResumeTiming();
        TickEvent run[64];
        int count = 0;
        while (count < kBatch) {
            const size_t got = ring.tryPopBatch(run, 64);
            if (got == 0)
                break;
            for (size_t i = 0; i < got; ++i)
                hop(run[i]);
            count += static_cast<int>(got);
        }
        benchmark::DoNotOptimize(count);
    }
    benchmark::DoNotOptimize(sum);
}

static void BM_Drain8192_MpmcDropRingRuns(benchmark::State& state) { drainRuns<MpmcDropRing<TickEvent>>(state); }
BENCHMARK(BM_Drain8192_MpmcDropRingRuns)->Unit(benchmark::kMicrosecond);

static void BM_Drain8192_DropOldestRingRuns(benchmark::State& state) { drainRuns<DropOldestRing<TickEvent>>(state); }
BENCHMARK(BM_Drain8192_DropOldestRingRuns)->Unit(benchmark::kMicrosecond);

// What the coalescer's drain must pay on top of its loop: 8192 emissions of its tick signal
// to one receiver, with no ring at all.
static void BM_Drain8192_SignalOnly(benchmark::State& state) {
    bench::app();
    TickCoalescer c(16, 60);
    double sum = 0;
    QObject ctx;
    QObject::connect(&c, &TickCoalescer::tick, &ctx, [&sum](const TickEvent& e) { sum += e.price; });
    const TickEvent ev = sampleEvent(1);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            emit c.tick(ev);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_Drain8192_SignalOnly)->Unit(benchmark::kMicrosecond);

// The trade bus's drain peer: boost's queue holding the bus's own records, each popped and
// handed to a receiver through one indirect call.
static void BM_Drain8192_BoostSpscTrades(benchmark::State& state) {
    boost::lockfree::spsc_queue<TradeBus::Pod> q(131072);
    const TradeBus::SymbolTag tag = TradeBus::symbolTag(QStringLiteral("ESZ6"));
    double sum = 0;
    std::function<void(const TradeBus::Pod&)> hop = [&sum](const TradeBus::Pod& p) { sum += p.price; };
    uint64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kBatch; ++i, ++n) {
            TradeBus::Pod pod{};
            pod.price = 5000.0;
            pod.size = 1;
            pod.timeUs = int64_t(n);
            pod.symbolKey = tag.key;
            std::memcpy(pod.text, tag.text, sizeof(pod.text));
            pod.buy = 1;
            q.push(pod);
        }
        state.ResumeTiming();
        TradeBus::Pod pod;
        int count = 0;
        while (count < kBatch && q.pop(pod)) {
            hop(pod);
            ++count;
        }
        benchmark::DoNotOptimize(count);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_Drain8192_BoostSpscTrades)->Unit(benchmark::kMicrosecond);

static void BM_Drain8192_TradeBus(benchmark::State& state) {
    bench::app();
    TradeBus bus(60, 131072);
    const QString sym = QStringLiteral("ESZ6");
    qsizetype got = 0;
    QObject ctx;
    QObject::connect(&bus, &TradeBus::tradesReceived, &ctx, [&got](const TradeTickList& l) { got += l.size(); });
    uint64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kBatch; ++i, ++n)
            bus.pushTrade(sym, 5000.0, 1, true, int64_t(n));
        state.ResumeTiming();
        bus.drain();
        bus.drain();
    }
    benchmark::DoNotOptimize(got);
}
BENCHMARK(BM_Drain8192_TradeBus)->Unit(benchmark::kMicrosecond);
