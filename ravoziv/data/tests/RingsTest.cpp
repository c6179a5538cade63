// Tick and trade rings: capacities, overflow policies, drain limits, rates, and a
// two-producer stress of the coalescer (run it under the tsan preset too).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EventTally.h"
#include "Sandbox.h"
#include "core/Logging.h"
#include "data/DropOldestRing.h"
#include "data/MpmcDropRing.h"
#include "data/QuietWake.h"
#include "data/SpscQueue.h"
#include "data/TickBatch.h"
#include "data/TickCoalescer.h"
#include "data/TradeBus.h"

#include <unistd.h>

using namespace quorvane;

namespace {

TickEvent makeEvent(uint64_t n, uint8_t producer = 0) {
    TickEvent ev;
    ev.kind = TickEvent::kTrade;
    ev.side = producer;
    ev.size = n;
    ev.price = static_cast<double>(n) + 0.5;
    ev.setText("ES");
    return ev;
}

std::vector<uint64_t> collectTicks(TickCoalescer& c, int* drains = nullptr) {
    std::vector<uint64_t> out;
    QObject ctx;
    QObject::connect(&c, &TickCoalescer::tick, &ctx, [&](const TickEvent& ev) { out.push_back(ev.size); });
    int n = 0;
    while (c.onDrainTimer() > 0)
        ++n;
    if (drains)
        *drains = n;
    return out;
}

} // namespace

TEST(SpscQueue, HoldsExactlyItsCapacityAndWrapsForAnySlotCount) {
    for (uint64_t capacity : {1ull, 3ull, 4ull, 7ull, 100ull}) { // slot counts 2, 4 (power of two), 5, 8, 101
        SpscQueue<uint64_t> q(capacity);
        uint64_t next = 0, expect = 0, v = 0;
        for (int round = 0; round < 5; ++round) {
            uint64_t accepted = 0;
            while (q.tryPush(next)) {
                ++next;
                ++accepted;
            }
            EXPECT_EQ(accepted, capacity) << "capacity " << capacity;
            while (q.tryPop(v))
                EXPECT_EQ(v, expect++);
            EXPECT_EQ(expect, next);
        }
    }
}

TEST(TickCoalescer, RateClampsToTenThroughTwoForty) {
    struct Case {
        int rate;
        int hz;
        int ms;
    };
    for (const Case& c :
         {Case{5, 10, 100}, Case{1000, 240, 4}, Case{60, 60, 16}, Case{10, 10, 100}, Case{240, 240, 4}}) {
        TickCoalescer tc(16, c.rate);
        EXPECT_EQ(tc.rateHz(), c.hz) << c.rate;
        EXPECT_EQ(tc.intervalMs(), c.ms) << c.rate;
    }
}

TEST(TickCoalescer, OverflowDropsOldestAndCounts) {
    struct Case {
        uint64_t capacity;
        uint64_t pushes;
        uint64_t dropped;
    };
    for (const Case& c : {Case{4, 6, 2}, Case{4, 4, 0}, Case{2, 10, 8}, Case{65536, 70000, 4464}}) {
        TickCoalescer tc(c.capacity, 60);
        for (uint64_t i = 0; i < c.pushes; ++i)
            tc.pushOrDrop(makeEvent(i));
        EXPECT_EQ(tc.dropped(), c.dropped);
        const auto got = collectTicks(tc);
        ASSERT_EQ(got.size(), c.pushes - c.dropped);
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], c.dropped + i) << "the newest events survive, in order";
        EXPECT_EQ(tc.drained(), c.pushes - c.dropped);
    }
}

TEST(TickCoalescer, DrainDeliversAtMost8192PerTickAndReportsBatches) {
    TickCoalescer tc(65536, 60);
    QSignalSpy batches(&tc, &TickCoalescer::batchDrained);
    EXPECT_EQ(tc.onDrainTimer(), 0);
    EXPECT_EQ(batches.count(), 0) << "an empty drain is silent";
    for (uint64_t i = 0; i < 10000; ++i)
        tc.pushOrDrop(makeEvent(i));
    EXPECT_EQ(tc.onDrainTimer(), 8192);
    EXPECT_EQ(tc.onDrainTimer(), 1808);
    EXPECT_EQ(tc.onDrainTimer(), 0);
    ASSERT_EQ(batches.count(), 2);
    EXPECT_EQ(batches.at(0).at(0).toInt(), 8192);
    EXPECT_EQ(batches.at(1).at(0).toInt(), 1808);
    EXPECT_GE(batches.at(0).at(1).toInt(), 0);
}

// A drain hands its events on in one `ticks` call, whole and in queue order, between its
// `tick`s and its `batchDrained`; the one-at-a-time `tick`s carry the same events.
TEST(TickCoalescer, EachDrainHandsOnAllItsEventsInOneBatch) {
    TickCoalescer tc(65536, 60);
    std::vector<std::string> order; // which signal came when
    std::vector<std::vector<uint64_t>> batches;
    std::vector<uint64_t> single;
    QObject ctx;
    QObject::connect(&tc, &TickCoalescer::tick, &ctx, [&](const TickEvent& ev) {
        if (order.empty() || order.back() != "tick")
            order.push_back("tick");
        single.push_back(ev.size);
    });
    QObject::connect(&tc, &TickCoalescer::ticks, &ctx, [&](const TickBatch& events) {
        order.push_back("ticks");
        std::vector<uint64_t>& got = batches.emplace_back();
        for (const TickEvent& ev : events) {
            EXPECT_EQ(ev.price, static_cast<double>(ev.size) + 0.5);
            EXPECT_EQ(ev.textView(), "ES");
            got.push_back(ev.size);
        }
        EXPECT_EQ(qsizetype(got.size()), events.size());
    });
    QObject::connect(&tc, &TickCoalescer::batchDrained, &ctx, [&](int, int) { order.push_back("drained"); });

    EXPECT_EQ(tc.onDrainTimer(), 0);
    EXPECT_TRUE(order.empty()) << "an empty drain is silent";
    for (uint64_t i = 0; i < 10000; ++i)
        tc.pushOrDrop(makeEvent(i));
    EXPECT_EQ(tc.onDrainTimer(), 8192);
    EXPECT_EQ(tc.onDrainTimer(), 1808);
    EXPECT_EQ(tc.onDrainTimer(), 0);

    EXPECT_EQ(order, (std::vector<std::string>{"tick", "ticks", "drained", "tick", "ticks", "drained"}));
    ASSERT_EQ(batches.size(), 2u);
    ASSERT_EQ(batches[0].size(), 8192u);
    ASSERT_EQ(batches[1].size(), 1808u);
    std::vector<uint64_t> all = batches[0];
    all.insert(all.end(), batches[1].begin(), batches[1].end());
    for (size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i], i);
    EXPECT_EQ(single, all);
    EXPECT_EQ(tc.drained(), 10000u);
}

// A receiver on another thread gets each drain's batch through a queued connection, and the
// coalescer's later drains, which reuse storage no one holds, leave the held batches alone.
TEST(TickCoalescer, QueuedReceiversKeepEachDrainsEventsWhileLaterDrainsRun) {
    TickCoalescer tc(1024, 60);
    QThread other;
    QObject receiver;
    receiver.moveToThread(&other);
    std::vector<std::vector<uint64_t>> got;
    std::atomic<int> arrived{0};
    QObject::connect(
        &tc, &TickCoalescer::ticks, &receiver,
        [&](const TickBatch& events) {
            EXPECT_EQ(QThread::currentThread(), &other);
            std::vector<uint64_t>& batch = got.emplace_back();
            for (const TickEvent& ev : events)
                batch.push_back(ev.size);
            ++arrived;
        },
        Qt::QueuedConnection);
    // The receiving thread starts only after every drain: each batch waits, held, in its queue.
    for (uint64_t drain = 0; drain < 3; ++drain) {
        for (uint64_t i = 0; i < 100 + drain; ++i)
            tc.pushOrDrop(makeEvent(1000 * drain + i));
        ASSERT_EQ(tc.onDrainTimer(), int(100 + drain));
    }
    // Queued after the batches, so the thread ends once it has taken all three.
    QMetaObject::invokeMethod(&receiver, [&other] { other.quit(); }, Qt::QueuedConnection);
    other.start();
    ASSERT_TRUE(other.wait(QDeadlineTimer(30000)));
    ASSERT_EQ(arrived.load(), 3);
    for (uint64_t drain = 0; drain < 3; ++drain) {
        ASSERT_EQ(got[drain].size(), 100 + drain) << "drain " << drain;
        for (uint64_t i = 0; i < got[drain].size(); ++i)
            ASSERT_EQ(got[drain][i], 1000 * drain + i) << "drain " << drain << " event " << i;
    }
}

TEST(TickCoalescer, TimerDrainsOnItsOwn) {
    TickCoalescer tc(64, 240);
    QSignalSpy ticks(&tc, &TickCoalescer::tick);
    tc.pushOrDrop(makeEvent(7));
    ASSERT_TRUE(ticks.wait(2000));
    EXPECT_EQ(ticks.at(0).at(0).value<TickEvent>().size, 7u);
}

// A quiet coalescer is drained by its wake, so its timer sleeps instead of waking the window
// thread every period for nothing (where the wake's flag cannot reach every producer at once, it
// slows to the quiet tick); an event pushed from the window thread or from a stream thread after
// the quiet spell still arrives by the wake, with every member, and the spell costs no timer
// event. A second event straight after the first keeps to the cadence: a period after the first
// batch, by the one timer that ends the period.
TEST(TickCoalescer, AQuietCoalescerSleepsAndAnEventAfterTheQuietSpellArrivesByItsWake) {
    const bool sleeps = QuietWake::reachesEveryProducer();
    for (const bool fromAnotherThread : {false, true}) {
        SCOPED_TRACE(fromAnotherThread ? "stream thread" : "window thread");
        TickCoalescer tc(64, 60);
        testkit::EventTally tally(&tc);
        QObject ctx;
        std::vector<TickEvent> got;
        std::vector<qint64> handedAt;
        std::vector<int> timersBefore;
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&tc, &TickCoalescer::ticks, &ctx, [&](const TickBatch& batch) {
            got.insert(got.end(), batch.begin(), batch.end());
            handedAt.push_back(clock.nsecsElapsed());
            timersBefore.push_back(tally.timers());
        });
        const auto push = [&](uint64_t n) {
            if (fromAnotherThread)
                std::thread([&] { tc.pushOrDrop(makeEvent(n, 1)); }).join();
            else
                tc.pushOrDrop(makeEvent(n));
        };
        EXPECT_EQ(tc.tickMs(), 16) << "a new coalescer drains every period";
        testkit::passQuietSpell(200);
        if (sleeps) {
            EXPECT_EQ(tally.timers(), 1) << "one tick finds nothing, then the timer sleeps";
            EXPECT_EQ(tc.tickMs(), 0);
        } else {
            EXPECT_EQ(tc.tickMs(), TickCoalescer::kQuietTickMs) << "a quiet coalescer waits for its wake";
        }
        EXPECT_EQ(tc.intervalMs(), 16) << "the period it was made with";

        for (uint64_t round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            tally.reset();
            push(2 * round);
            push(2 * round + 1);
            ASSERT_TRUE(testkit::turnUntil([&] { return got.size() == 3 * round - 1; }));
            EXPECT_EQ(handedAt.size(), 2 * round - 1) << "the events of one moment come in one batch";
            EXPECT_EQ(timersBefore.back(), 0) << "the wake hands the events on, not a timer";
            push(100 + round);
            ASSERT_TRUE(testkit::turnUntil([&] { return got.size() == 3 * round; }));
            const qint64 gap = handedAt.back() - handedAt[handedAt.size() - 2];
            EXPECT_GE(gap, qint64(tc.intervalMs()) * 1000000 * 9 / 10) << "one batch a period at most";
            // The timer that ends the period hands it on; where a loaded machine takes the wake
            // only after the period has ended, the wake hands it on at once. Either way no other
            // timer runs, and the gap above keeps the cadence.
            EXPECT_LE(timersBefore.back(), 1) << "at most the timer that ends the period hands it on";
            tally.reset();
            testkit::passQuietSpell(200);
            if (sleeps)
                EXPECT_EQ(tally.timers(), 0) << "the lanes read empty after a batch: the timer sleeps at once";
        }
        ASSERT_EQ(got.size(), 6u);
        const uint64_t order[] = {2, 3, 101, 4, 5, 102};
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].size, order[i]) << i;
            EXPECT_EQ(got[i].price, double(order[i]) + 0.5) << i;
            EXPECT_EQ(got[i].textView(), "ES") << i;
        }
        EXPECT_EQ(tc.drained(), 6u);
        EXPECT_EQ(tc.dropped(), 0u);
    }
}

// An event into a sleeping coalescer is handed on by its wake (at the end of the period since the
// last batch), and a drain that reads the lanes empty puts the coalescer straight back to sleep:
// its timer is armed only where the drain leaves it running (a flood of more than a drain takes),
// not for a drain that stops it at once. Every event arrives, in order.
TEST(TickCoalescer, AWakesDrainArmsTheTimerOnlyWhereTheTimerKeepsRunning) {
    if (!QuietWake::reachesEveryProducer())
        GTEST_SKIP() << "the coalescer sleeps only where its flag reaches every producer at once";
    TickCoalescer tc(2 * TickCoalescer::kMaxPerDrain, 60);
    QObject ctx;
    std::vector<uint64_t> got;
    size_t batches = 0;
    QObject::connect(&tc, &TickCoalescer::ticks, &ctx, [&](const TickBatch& batch) {
        ++batches;
        for (const TickEvent& ev : batch)
            got.push_back(ev.size);
    });
    testkit::passQuietSpell(100);
    ASSERT_EQ(tc.tickMs(), 0) << "a quiet coalescer sleeps";
    struct Case {
        const char* what;
        int events;
        uint64_t periodStarts; // the timer armed by the wake's drain
        size_t batches;        // handed on by the wake, then the timer
    };
    const Case cases[] = {
        {"a lone event", 1, 0, 1},
        {"a lone event within a period of the last batch", 1, 0, 1},
        {"a few events of one read", 40, 0, 1},
        {"a flood beyond one drain", TickCoalescer::kMaxPerDrain + 100, 1, 2},
        {"a lone event after the flood", 1, 0, 1},
    };
    uint64_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t startsBefore = tc.periodStarts();
        const size_t batchesBefore = batches;
        const uint64_t want = tc.drained() + uint64_t(c.events);
        std::thread([&] {
            QuietWake::HeldWakes held;
            for (int i = 0; i < c.events; ++i)
                tc.pushOrDrop(makeEvent(sent++, 1));
        }).join();
        ASSERT_TRUE(testkit::turnUntil([&] { return tc.drained() == want; }));
        EXPECT_EQ(batches - batchesBefore, c.batches);
        EXPECT_EQ(tc.periodStarts() - startsBefore, c.periodStarts);
        ASSERT_TRUE(testkit::turnUntil([&] { return tc.tickMs() == 0; })) << "back to sleep";
    }
    ASSERT_EQ(got.size(), sent);
    for (uint64_t i = 0; i < sent; ++i)
        ASSERT_EQ(got[size_t(i)], i);
    EXPECT_EQ(tc.dropped(), 0u);
}

// Where the wake's flag cannot be made to reach every producer at once, an event pushed while
// the coalescer raises its quiet flag may miss the flag and not wake it: the tick after the last
// events keeps the period, so such an event waits a period, not the quiet tick. Where it can, the
// lanes are read once more after the flag went up, and the timer sleeps only when they are empty.
TEST(TickCoalescer, TheFirstQuietPeriodAfterEventsStillTicksAtThePeriod) {
    TickCoalescer tc(256, 60);
    for (uint64_t i = 0; i < 100; ++i)
        tc.pushOrDrop(makeEvent(i));
    ASSERT_EQ(tc.onDrainTimer(), 100);
    if (QuietWake::reachesEveryProducer()) {
        EXPECT_EQ(tc.tickMs(), 0) << "the lanes were read to the end after the flag went up";
        // A flood the drain cannot take whole keeps the timer at its period until it is taken.
        TickCoalescer flooded(TickCoalescer::kMaxPerDrain * 2, 60);
        for (uint64_t i = 0; i < uint64_t(TickCoalescer::kMaxPerDrain) + 5; ++i)
            flooded.pushOrDrop(makeEvent(i));
        ASSERT_EQ(flooded.onDrainTimer(), TickCoalescer::kMaxPerDrain);
        EXPECT_EQ(flooded.tickMs(), 16) << "events left behind: the timer takes them";
        ASSERT_EQ(flooded.onDrainTimer(), 5);
        EXPECT_EQ(flooded.tickMs(), 16) << "the drain after a flood leaves the flag down";
        ASSERT_EQ(flooded.onDrainTimer(), 0);
        EXPECT_EQ(flooded.tickMs(), 0) << "nothing pending after the flag went up: the timer sleeps";
        return;
    }
    tc.onDrainTimer(); // the lanes are empty
    EXPECT_EQ(tc.tickMs(), 16) << "a receiver draining until nothing is left does not make it quiet";
    tc.onDrainTimer(); // empty a whole period: the quiet flag goes up now
    EXPECT_EQ(tc.tickMs(), 16) << "an event racing the flag is caught a period later";
    tc.onDrainTimer();
    EXPECT_EQ(tc.tickMs(), TickCoalescer::kQuietTickMs) << "the flag has been up a period: the wake serves";
}

TEST(TickEvent, TextIsCutAt23BytesWithoutSplittingUtf8) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::string thirty(30, 'A');
    const std::string accent = std::string(22, 'B') + "\xC3\xA9" + "C"; // é straddles byte 23
    for (const Case& c :
         {Case{"ES", "ES"}, Case{thirty, std::string(23, 'A')}, Case{accent, std::string(22, 'B')}, Case{"", ""}}) {
        TickEvent ev;
        ev.setText(c.in);
        EXPECT_EQ(std::string(ev.textView()), c.out);
        EXPECT_EQ(ev.text[23], '\0');
    }
}

// Two producers (a stream-like thread and the consumer's own thread, as the GUI pushes
// engine notices) against a draining consumer: each producer's events arrive in its own
// order, nothing twice, and delivered + dropped equals pushed.
TEST(TickCoalescer, TwoProducerStressKeepsOrderNoDuplicatesAndBalancedCounters) {
    constexpr uint64_t kPerProducer = 200000;
    TickCoalescer tc(1024, 60);
    std::atomic<bool> go{false};
    std::atomic<int> finished{0};
    auto producer = [&](uint8_t id) {
        while (!go.load())
            std::this_thread::yield();
        for (uint64_t i = 0; i < kPerProducer; ++i)
            tc.pushOrDrop(makeEvent(i, id));
        finished.fetch_add(1);
    };

    uint64_t last[2] = {0, 0};
    bool seen[2] = {false, false};
    uint64_t received = 0;
    bool orderOk = true;
    QObject ctx;
    QObject::connect(&tc, &TickCoalescer::tick, &ctx, [&](const TickEvent& ev) {
        const int id = ev.side;
        if (seen[id] && ev.size <= last[id])
            orderOk = false;
        if (ev.price != static_cast<double>(ev.size) + 0.5 || ev.textView() != "ES")
            orderOk = false;
        seen[id] = true;
        last[id] = ev.size;
        ++received;
    });

    std::thread a(producer, 0), b(producer, 1);
    go = true;
    while (finished.load() < 2)
        tc.onDrainTimer();
    a.join();
    b.join();
    while (tc.onDrainTimer() > 0) {
    }
    EXPECT_TRUE(orderOk) << "per-producer order broken, an event repeated, or a torn event read";
    EXPECT_EQ(received, tc.drained());
    EXPECT_EQ(tc.drained() + tc.dropped(), 2 * kPerProducer);
}

TEST(MpmcDropRing, ConcurrentDropOldestNeverHandsOutAnElementTwice) {
    MpmcDropRing<uint64_t> ring(8);
    constexpr uint64_t kPer = 100000;
    std::atomic<uint64_t> dropped{0};
    std::atomic<int> done{0};
    uint64_t worstPush[2] = {0, 0}; // each producer's largest loss in one push, read after the joins
    auto producer = [&](uint64_t base) {
        uint64_t& worst = worstPush[base == 0 ? 0 : 1];
        for (uint64_t i = 0; i < kPer; ++i) {
            const uint64_t lost = ring.pushDropOldest(base + i);
            dropped += lost;
            worst = std::max(worst, lost);
        }
        ++done;
    };
    std::vector<char> seen(2 * kPer, 0);
    uint64_t popped = 0, v = 0;
    bool dup = false;
    std::thread a(producer, 0), b(producer, kPer);
    while (done.load() < 2) {
        if (ring.tryPop(v)) {
            dup |= seen[v] != 0;
            seen[v] = 1;
            ++popped;
        }
    }
    a.join();
    b.join();
    while (ring.tryPop(v)) {
        dup |= seen[v] != 0;
        seen[v] = 1;
        ++popped;
    }
    EXPECT_FALSE(dup);
    EXPECT_EQ(popped + dropped.load(), 2 * kPer);
    // At most one queued element per push; a push that loses the room it made to the other
    // producer gives up its own element as well, never a second queued one.
    EXPECT_LE(std::max(worstPush[0], worstPush[1]), 2u);
}

namespace {
// An element whose copy can be held up on one thread, to catch the consumer between
// claiming a slot and releasing it (a preempted GUI thread, in the field).
struct Gated {
    uint64_t v = 0;
    inline static thread_local bool holdCopies = false;
    inline static std::atomic<bool> inCopy{false};
    inline static std::atomic<bool> release{false};

    Gated() = default;
    explicit Gated(uint64_t x) : v(x) {}
    Gated(const Gated& o) = default;
    Gated& operator=(const Gated& o) {
        v = o.v;
        if (holdCopies && !release.load()) {
            inCopy = true;
            while (!release.load())
                std::this_thread::yield();
        }
        return *this;
    }
};

// Gives the producer at most 5 s to finish its pushes while the consumer is held inside a
// copy, then lets the consumer go and joins both: whether the pushes finished while it was held.
bool pushesFinishWhileHeld(const std::atomic<bool>& pushesDone, std::thread& consumer, std::thread& producer) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!pushesDone.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool finished = pushesDone.load();
    Gated::release = true;
    consumer.join();
    producer.join();
    return finished;
}
} // namespace

namespace {
// A consumer stalled in the middle of copying the oldest element out, and a producer that
// goes on pushing: no push may wait for it or wipe out the queue.
template <typename Ring>
void checkStalledConsumer() {
    constexpr uint64_t kCap = 8;
    constexpr uint64_t kPushes = 3 * kCap;
    Ring ring(kCap);
    for (uint64_t i = 0; i < kCap; ++i)
        ASSERT_EQ(ring.pushDropOldest(Gated(i)), 0u);

    Gated::inCopy = false;
    Gated::release = false;
    uint64_t consumerGot = ~0ull;
    std::thread consumer([&] {
        Gated::holdCopies = true;
        Gated out;
        if (ring.tryPop(out))
            consumerGot = out.v;
    });
    while (!Gated::inCopy.load())
        std::this_thread::yield();

    std::vector<uint64_t> lostPerPush;
    std::atomic<bool> pushesDone{false};
    std::thread producer([&] {
        for (uint64_t i = 0; i < kPushes; ++i)
            lostPerPush.push_back(ring.pushDropOldest(Gated(100 + i)));
        pushesDone = true;
    });
    const bool finishedWhileStalled = pushesFinishWhileHeld(pushesDone, consumer, producer);

    EXPECT_TRUE(finishedWhileStalled) << "a push waited for the stalled consumer";
    EXPECT_EQ(consumerGot, 0u);
    uint64_t lost = 0;
    for (uint64_t n : lostPerPush) {
        EXPECT_LE(n, 1u);
        lost += n;
    }
    std::vector<uint64_t> left;
    Gated v;
    while (ring.tryPop(v))
        left.push_back(v.v);
    EXPECT_GE(left.size(), kCap - 2) << "one stall wiped out the queue";
    EXPECT_EQ(1 + left.size() + lost, kCap + kPushes);

    // Once the consumer moves on, the newest event lands again.
    EXPECT_EQ(ring.pushDropOldest(Gated(999)), 0u);
    ASSERT_TRUE(ring.tryPop(v));
    EXPECT_EQ(v.v, 999u);
}
} // namespace

TEST(MpmcDropRing, StalledConsumerCostsAtMostOneEventPerPushAndNeverBlocksTheProducer) {
    checkStalledConsumer<MpmcDropRing<Gated>>();
}

TEST(DropOldestRing, StalledConsumerCostsAtMostOneEventPerPushAndNeverBlocksTheProducer) {
    checkStalledConsumer<DropOldestRing<Gated>>();
}

TEST(TradeBus, RateGivesInterval) {
    struct Case {
        int rate;
        int ms;
    };
    for (const Case& c : {Case{0, 1000}, Case{1, 1000}, Case{60, 16}, Case{2000, 1}, Case{-5, 1000}}) {
        TradeBus bus(c.rate, 16);
        EXPECT_EQ(bus.intervalMs(), c.ms) << c.rate;
    }
}

namespace {
struct Collected {
    std::vector<TradeTickList> batches;
    std::vector<TradeTick> all() const {
        std::vector<TradeTick> out;
        for (const auto& b : batches)
            out.insert(out.end(), b.begin(), b.end());
        return out;
    }
};
void collect(TradeBus& bus, Collected& c, QObject& ctx) {
    QObject::connect(&bus, &TradeBus::tradesReceived, &ctx, [&c](const TradeTickList& l) { c.batches.push_back(l); });
}
} // namespace

TEST(TradeBus, FullRingRefusesNewTradesAndKeepsQueuedOnes) {
    TradeBus bus(60, 256);
    QObject ctx;
    Collected got;
    collect(bus, got, ctx);
    int accepted = 0;
    for (int i = 0; i < 2000; ++i)
        accepted += bus.pushTrade(QStringLiteral("NQ"), 100.0 + i, i, i % 2 == 0, 1000 + i) ? 1 : 0;
    EXPECT_EQ(accepted, 256);
    EXPECT_EQ(bus.dropped(), 1744u);
    bus.drain();
    const auto all = got.all();
    ASSERT_EQ(all.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(all[i].price, 100.0 + i);
        EXPECT_EQ(all[i].size, double(i));
        EXPECT_EQ(all[i].buy, i % 2 == 0);
        EXPECT_EQ(all[i].timeUs, 1000 + i);
    }
    EXPECT_EQ(bus.pushed(), bus.delivered());
}

// Trades the bus had to refuse while the window fell behind are said, with how many: the first
// drain after the loss says it, a further loss within ten seconds is said with the next word.
TEST(TradeBus, TradesLostToAFullQueueAreSaidInTheLog) {
    testkit::Sandbox sandbox;
    initLogging();
    const auto closeLog = qScopeGuard([] { shutdownLogging(); });
    const auto logged = [] {
        QFile f(QString::fromStdString(logFilePath()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    TradeBus bus(60, 256);
    for (int i = 0; i < 300; ++i)
        bus.pushTrade(QStringLiteral("NQ"), 100.0 + i, 1, true, 1000 + i);
    bus.drain();
    EXPECT_EQ(logged().count(QStringLiteral("TradeBus: 44 trades lost — the window fell behind the stream and its "
                                            "queue of 256 was full")),
              1);
    for (int i = 0; i < 260; ++i)
        bus.pushTrade(QStringLiteral("NQ"), 100.0, 1, true, 0);
    bus.drain();
    EXPECT_EQ(logged().count(QStringLiteral("TradeBus:")), 1) << "the next word waits ten seconds";
    bus.drain();
    EXPECT_EQ(bus.dropped(), 48u);
}

TEST(TradeBus, BatchesAreCappedAt4096) {
    TradeBus bus(60, 131072);
    QObject ctx;
    Collected got;
    collect(bus, got, ctx);
    bus.drain();
    EXPECT_TRUE(got.batches.empty()) << "an empty drain is silent";
    for (int i = 0; i < 5000; ++i)
        bus.pushTrade(QStringLiteral("ES"), 1.0 + i, 1, true, i);
    bus.drain();
    bus.drain();
    bus.drain();
    ASSERT_EQ(got.batches.size(), 2u);
    EXPECT_EQ(got.batches[0].size(), 4096);
    EXPECT_EQ(got.batches[1].size(), 904);
}

TEST(TradeBus, InterleavedDrainsDeliverEverythingInOrder) {
    TradeBus bus(60, 1024);
    QObject ctx;
    Collected got;
    collect(bus, got, ctx);
    const QStringList syms{QStringLiteral("ES"), QStringLiteral("NQ"), QStringLiteral("CLZ5")};
    for (int i = 0; i < 500; ++i) {
        ASSERT_TRUE(bus.pushTrade(syms[i % 3], 10.0 + i * 0.25, i + 1, i % 3 == 0, 1700000000000000 + i));
        if (i % 50 == 49)
            bus.drain();
    }
    const auto all = got.all();
    ASSERT_EQ(all.size(), 500u);
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(all[i].symbol, syms[i % 3]);
        EXPECT_EQ(all[i].price, 10.0 + i * 0.25);
        EXPECT_EQ(all[i].timeUs, 1700000000000000 + i);
    }
    EXPECT_EQ(bus.dropped(), 0u);
    EXPECT_EQ(bus.pushed(), 500u);
    EXPECT_EQ(bus.delivered(), 500u);
    // Interned: every delivered text of one symbol is the one stored text (kept for the
    // process, so it carries no reference count to share).
    EXPECT_EQ(all[0].symbol.constData(), all[3].symbol.constData());
}

TEST(TradeBus, AFeedInventingSymbolsGetsEveryTextRightPastTheKeptOnes) {
    // Thousands of distinct names (more than the bus keeps for the process), each batch copied
    // out by a receiver that lets the batch itself go, so the next drain writes into its storage.
    TradeBus bus(60, 1024);
    QObject ctx;
    std::vector<TradeTick> got;
    QObject::connect(&bus, &TradeBus::tradesReceived, &ctx,
                     [&got](const TradeTickList& l) { got.insert(got.end(), l.begin(), l.end()); });
    const int kSymbols = 6000;
    for (int i = 0; i < kSymbols; ++i) {
        ASSERT_TRUE(bus.pushTrade(QStringLiteral("SYM%1").arg(i), 1.0 + i, 1, true, i));
        if (i % 700 == 699)
            bus.drain();
    }
    bus.drain();
    ASSERT_EQ(got.size(), size_t(kSymbols));
    for (int i = 0; i < kSymbols; ++i) {
        ASSERT_EQ(got[size_t(i)].symbol, QStringLiteral("SYM%1").arg(i)) << i;
        ASSERT_EQ(got[size_t(i)].price, 1.0 + i);
    }
}

TEST(TradeBus, LongSymbolTravelsAsItsFirst23Characters) {
    TradeBus bus(60, 16);
    QObject ctx;
    Collected got;
    collect(bus, got, ctx);
    const QString longSym(30, QLatin1Char('X'));
    bus.pushTrade(longSym, 1, 1, true, 0);
    bus.drain();
    ASSERT_EQ(got.all().size(), 1u);
    EXPECT_EQ(got.all()[0].symbol, QString(23, QLatin1Char('X')));
}

TEST(TradeBus, InjectDeliversAtOnceWithoutTouchingCounters) {
    TradeBus bus(60, 16);
    QObject ctx;
    Collected got;
    collect(bus, got, ctx);
    bus.injectMainThread(QStringLiteral("ES"), 5000.25, 3, true);
    bus.injectMainThread(QStringLiteral("NQ"), 18000, 1, false);
    ASSERT_EQ(got.batches.size(), 2u);
    EXPECT_EQ(got.batches[0].size(), 1);
    EXPECT_EQ(got.batches[1][0].symbol, QStringLiteral("NQ"));
    EXPECT_EQ(got.batches[1][0].buy, false);
    EXPECT_EQ(got.batches[0][0].timeUs, 0);
    EXPECT_EQ(bus.pushed() + bus.delivered() + bus.dropped(), 0u);
}

// A quiet bus hands the first print on at the next turn of the loop, not at the timer's next
// tick (a second away at 1 Hz). While prints come a few at a time it keeps handing them on a few
// milliseconds after the last batch, long before the period is up (prints of those milliseconds
// come together, in order); a flood waits for the timer and comes one batch a period.
TEST(TradeBus, PrintsAFewAtATimeAreHandedOnAtOnceAFloodKeepsThePeriod) {
    struct Run {
        QObject ctx;
        std::vector<TradeTickList> batches;
        std::vector<qint64> at;
        QElapsedTimer clock;
        explicit Run(TradeBus& bus) {
            clock.start();
            QObject::connect(&bus, &TradeBus::tradesReceived, &ctx, [this](const TradeTickList& l) {
                batches.push_back(l);
                at.push_back(clock.nsecsElapsed());
            });
        }
        bool waitFor(size_t n) {
            QDeadlineTimer deadline(10000);
            while (batches.size() < n && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            return batches.size() >= n;
        }
    };
    {
        TradeBus bus(1, 64);
        Run run(bus);
        const qint64 period = qint64(bus.intervalMs()) * 1000000;
        ASSERT_EQ(period, 1000000000);
        bus.pushTrade(QStringLiteral("ES"), 5000.25, 1, true, 1);
        // One pass over what is ready: the wake is, the timer is not (unless a second went by).
        QCoreApplication::processEvents();
        ASSERT_EQ(run.batches.size(), 1u) << "the first print after a quiet period is handed on at once";
        EXPECT_EQ(run.batches[0].size(), 1);
        for (int64_t t = 2; t <= 4; t += 2) {
            bus.pushTrade(QStringLiteral("ES"), 5000.5, 2, false, t);
            bus.pushTrade(QStringLiteral("ES"), 5000.75, 3, true, t + 1);
            ASSERT_TRUE(run.waitFor(size_t(t / 2 + 1)));
            const TradeTickList& last = run.batches.back();
            ASSERT_EQ(last.size(), 2);
            EXPECT_EQ(last[0].timeUs, t);
            EXPECT_EQ(last[1].timeUs, t + 1);
            const qint64 gap = run.at.back() - run.at[run.at.size() - 2];
            EXPECT_LT(gap, period / 2) << "handed on within a few milliseconds, not at the period's end";
            EXPECT_GE(gap, qint64(TradeBus::kQuickGapMs) * 1000000 * 9 / 10) << "after the gap, not before";
        }
        EXPECT_EQ(bus.pushed(), bus.delivered());
    }
    {
        TradeBus bus(10, 4096);
        Run run(bus);
        const qint64 period = qint64(bus.intervalMs()) * 1000000;
        for (int i = 0; i < int(TradeBus::kQuickBatchMax) * 3; ++i)
            bus.pushTrade(QStringLiteral("ES"), 5000.25, 1, true, i);
        ASSERT_TRUE(run.waitFor(1));
        EXPECT_GT(run.batches[0].size(), TradeBus::kQuickBatchMax);
        bus.pushTrade(QStringLiteral("ES"), 5000.5, 1, true, 9999);
        ASSERT_TRUE(run.waitFor(2));
        EXPECT_EQ(run.batches[1].back().timeUs, 9999);
        // A coarse timer may come round a twentieth early, never sooner.
        EXPECT_GE(run.at[1] - run.at[0], period * 9 / 10) << "after a flood, one batch a period";
    }
}

// A quiet bus is drained by its wake, so its timer sleeps instead of waking the window thread
// every period for nothing (where the wake's flag cannot reach the producer at once, it slows to
// the quiet tick); a print from the stream thread after a quiet spell still arrives by the wake,
// whole and in order, and neither the spell nor the prints a few at a time cost a timer event.
TEST(TradeBus, AQuietBusSleepsAndAPrintAfterTheQuietSpellArrivesByItsWake) {
    const bool sleeps = QuietWake::reachesEveryProducer();
    TradeBus bus(60, 64);
    testkit::EventTally tally(&bus);
    QObject ctx;
    Collected got;
    std::vector<int> timersBefore;
    QObject::connect(&bus, &TradeBus::tradesReceived, &ctx, [&](const TradeTickList& l) {
        got.batches.push_back(l);
        timersBefore.push_back(tally.timers());
    });
    EXPECT_EQ(bus.tickMs(), 16) << "a new bus drains every period";
    testkit::passQuietSpell(200);
    if (sleeps) {
        EXPECT_EQ(tally.timers(), 1) << "one tick finds nothing, then the timer sleeps";
        EXPECT_EQ(bus.tickMs(), 0);
    } else {
        EXPECT_EQ(bus.tickMs(), TradeBus::kQuietTickMs) << "a quiet bus waits for its wake";
    }
    EXPECT_EQ(bus.intervalMs(), 16) << "the period it was made with";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        tally.reset();
        std::thread([&] {
            bus.pushTrade(QStringLiteral("ES"), 5000.25 + round, 1 + round, round % 2 == 0, round);
        }).join();
        ASSERT_TRUE(testkit::turnUntil([&] { return got.batches.size() == size_t(round + 1); }));
        EXPECT_EQ(timersBefore.back(), 0) << "the wake hands the print on, not a timer";
        testkit::passQuietSpell(150);
        if (sleeps)
            EXPECT_EQ(tally.timers(), 0) << "a few prints and then nothing: the timer sleeps at once";
    }
    const auto all = got.all();
    ASSERT_EQ(all.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(all[i].symbol, QStringLiteral("ES"));
        EXPECT_EQ(all[i].price, 5000.25 + i);
        EXPECT_EQ(all[i].size, 1.0 + i);
        EXPECT_EQ(all[i].buy, i % 2 == 0);
        EXPECT_EQ(all[i].timeUs, i);
    }
    EXPECT_EQ(bus.pushed(), bus.delivered());
    EXPECT_EQ(bus.dropped(), 0u);
}

// Where the wake's flag cannot be made to reach the producer at once, a print pushed while the bus
// raises its quiet flag may miss the flag and not wake the bus: the tick after a flood keeps the
// period, so such a print waits a period, not the quiet tick. Where it can, the ring is read once
// more after the flag went up, and the timer sleeps only when it is empty.
TEST(TradeBus, TheFirstQuietPeriodAfterAFloodStillTicksAtThePeriod) {
    TradeBus bus(60, 256);
    QObject ctx;
    qsizetype handed = 0;
    QObject::connect(&bus, &TradeBus::tradesReceived, &ctx,
                     [&](const TradeTickList& ticks) { handed += ticks.size(); });
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(bus.pushTrade(QStringLiteral("ES"), 5000.0 + i, 1, true, i));
    bus.drain(); // more than a quick batch: handed on by the timer, the bus stays busy
    ASSERT_EQ(handed, 100);
    EXPECT_EQ(bus.tickMs(), 16) << "a flood keeps the period";
    if (QuietWake::reachesEveryProducer()) {
        bus.drain();
        EXPECT_EQ(bus.tickMs(), 0) << "nothing pending after the flag went up: the timer sleeps";
        return;
    }
    bus.drain(); // the ring is empty: the quiet flag goes up now
    EXPECT_EQ(bus.tickMs(), 16) << "a print racing the flag is caught a period later";
    bus.drain();
    EXPECT_EQ(bus.tickMs(), TradeBus::kQuietTickMs) << "the flag has been up a period: the wake serves";
}

// A print into a sleeping bus is handed on by its wake, and a drain that leaves nothing behind
// puts the bus straight back to sleep: its timer is not armed for that drain, only where the
// drain leaves it running (a burst that one socket read brought, more than a quick batch), and
// then from that batch. Lone prints and bursts from the stream thread all arrive, whole and in
// order, a lone print by its wake and a burst in one batch.
TEST(TradeBus, AWakesDrainArmsTheTimerOnlyWhereTheTimerKeepsRunning) {
    if (!QuietWake::reachesEveryProducer())
        GTEST_SKIP() << "the bus sleeps only where its flag reaches every producer at once";
    TradeBus bus(60, 4096);
    QObject ctx;
    Collected got;
    collect(bus, got, ctx);
    testkit::passQuietSpell(100);
    ASSERT_EQ(bus.tickMs(), 0) << "a quiet bus sleeps";
    struct Case {
        const char* what;
        int prints;
        uint64_t periodStarts; // the timer armed by the wake's drain
        size_t batches;        // handed on by the wake, then the timer
    };
    const Case cases[] = {
        {"a lone print", 1, 0, 1},
        {"a second lone print", 1, 0, 1},
        {"a quick batch from one read", int(TradeBus::kQuickBatchMax), 0, 1},
        {"a burst from one read", int(TradeBus::kQuickBatchMax) * 3, 1, 1},
        {"a lone print after the burst", 1, 0, 1},
    };
    int64_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t startsBefore = bus.periodStarts();
        const size_t batchesBefore = got.batches.size();
        const uint64_t want = bus.delivered() + uint64_t(c.prints);
        std::thread([&] {
            // As the stream thread writes the wake of one socket read: once, after its last print.
            QuietWake::HeldWakes held;
            for (int i = 0; i < c.prints; ++i, ++sent)
                ASSERT_TRUE(bus.pushTrade(QStringLiteral("ES"), 5000.0 + double(sent), 1, sent % 2 == 0, sent));
        }).join();
        ASSERT_TRUE(testkit::turnUntil([&] { return bus.delivered() == want; }));
        EXPECT_EQ(got.batches.size() - batchesBefore, c.batches);
        EXPECT_EQ(bus.periodStarts() - startsBefore, c.periodStarts);
        // The bus goes back to sleep once the ring is found empty.
        ASSERT_TRUE(testkit::turnUntil([&] { return bus.tickMs() == 0; }));
    }
    const auto all = got.all();
    ASSERT_EQ(int64_t(all.size()), sent);
    for (int64_t i = 0; i < sent; ++i) {
        EXPECT_EQ(all[size_t(i)].price, 5000.0 + double(i));
        EXPECT_EQ(all[size_t(i)].buy, i % 2 == 0);
        EXPECT_EQ(all[size_t(i)].timeUs, i);
    }
    EXPECT_EQ(bus.pushed(), bus.delivered());
    EXPECT_EQ(bus.dropped(), 0u);
}

namespace {
// Counts the socket-notifier turns of the thread the test runs on: each is a read of a pipe and a
// turn of the event loop that a wake of the rings costs it.
class NotifierTurns : public QObject {
public:
    NotifierTurns() { QCoreApplication::instance()->installEventFilter(this); }
    ~NotifierTurns() override { QCoreApplication::instance()->removeEventFilter(this); }
    int turns = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        turns += event->type() == QEvent::SockAct;
        return false;
    }
};
} // namespace

// A print goes from the stream thread into the trade bus and the tick coalescer at once. After a
// quiet spell both are woken by it, and the window thread pays one pipe read for the two: a pipe
// each cost the stream thread a second write and the window thread a second notifier turn for
// every print of a quiet market. A bus or coalescer that goes away leaves the others of its
// thread waking, and one made afterwards joins them.
TEST(QuietWake, APrintIntoTheQuietBusAndCoalescerWakesTheirThreadOnce) {
    if (!QuietWake::reachesEveryProducer())
        GTEST_SKIP() << "the queues sleep only where their flag reaches every producer at once";
    std::unique_ptr<TradeBus> bus;
    std::unique_ptr<TickCoalescer> coalescer;
    std::vector<TradeTick> trades;
    std::vector<TickEvent> events;
    std::unique_ptr<QObject> ctx;
    const auto listen = [&] {
        ctx = std::make_unique<QObject>();
        if (bus)
            QObject::connect(bus.get(), &TradeBus::tradesReceived, ctx.get(),
                             [&](const TradeTickList& l) { trades.insert(trades.end(), l.begin(), l.end()); });
        if (coalescer)
            QObject::connect(coalescer.get(), &TickCoalescer::ticks, ctx.get(),
                             [&](const TickBatch& b) { events.insert(events.end(), b.begin(), b.end()); });
    };
    NotifierTurns turns;
    enum Step { NewBoth, Keep, DropCoalescer, NewCoalescer, DropBus, NewBus };
    const struct {
        const char* what;
        Step step;
    } rounds[] = {
        {"both new", NewBoth},
        {"both again", Keep},
        {"the coalescer gone", DropCoalescer},
        {"a new coalescer", NewCoalescer},
        {"the bus gone", DropBus},
        {"a new bus", NewBus},
    };
    size_t wantTrades = 0, wantEvents = 0;
    int n = 0;
    for (const auto& r : rounds) {
        SCOPED_TRACE(r.what);
        if (r.step == NewBoth || r.step == NewBus)
            bus = std::make_unique<TradeBus>(60, 64);
        if (r.step == NewBoth || r.step == NewCoalescer)
            coalescer = std::make_unique<TickCoalescer>(64, 60);
        if (r.step == DropBus)
            bus.reset();
        if (r.step == DropCoalescer)
            coalescer.reset();
        listen();
        // Long enough for both to have found nothing and raised their flags.
        testkit::passQuietSpell(250);
        turns.turns = 0;
        ++n;
        // As the stream client hands on a print: the event, then the trade.
        std::thread([&] {
            if (coalescer)
                coalescer->pushOrDrop(makeEvent(uint64_t(n)));
            if (bus)
                bus->pushTrade(QStringLiteral("ES"), 5000.0 + n, n, n % 2 == 0, n);
        }).join();
        wantTrades += bus ? 1 : 0;
        wantEvents += coalescer ? 1 : 0;
        ASSERT_TRUE(testkit::turnUntil([&] { return trades.size() == wantTrades && events.size() == wantEvents; }));
        EXPECT_EQ(turns.turns, 1) << "pipe reads the print cost the window thread";
        if (bus) {
            EXPECT_EQ(trades.back().price, 5000.0 + n);
            EXPECT_EQ(trades.back().timeUs, n);
        }
        if (coalescer)
            EXPECT_EQ(events.back().size, uint64_t(n));
    }
}

// The window thread pushes into the coalescer too (the engine's notices), here while it hands on
// the stream thread's print, inside the turn that reads the shared wake: the notice wakes the
// coalescer again and arrives, though the coalescer's and the bus's timers sleep.
TEST(QuietWake, ANoticePushedWhileTheWakeIsReadArrivesByItsOwnWake) {
    if (!QuietWake::reachesEveryProducer())
        GTEST_SKIP() << "the queues sleep only where their flag reaches every producer at once";
    TradeBus bus(60, 64);
    TickCoalescer coalescer(64, 60);
    QObject ctx;
    size_t trades = 0;
    std::vector<uint64_t> fromStream, notices;
    QObject::connect(&bus, &TradeBus::tradesReceived, &ctx,
                     [&](const TradeTickList& l) { trades += size_t(l.size()); });
    QObject::connect(&coalescer, &TickCoalescer::ticks, &ctx, [&](const TickBatch& b) {
        for (const TickEvent& e : b) {
            (e.side == 0 ? fromStream : notices).push_back(e.size);
            if (e.side == 0)
                coalescer.pushOrDrop(makeEvent(e.size, 1));
        }
    });
    testkit::passQuietSpell(100);
    for (uint64_t n = 1; n <= 30; ++n) {
        SCOPED_TRACE(n);
        std::thread([&] {
            coalescer.pushOrDrop(makeEvent(n));
            bus.pushTrade(QStringLiteral("ES"), 5000.0, 1, true, int64_t(n));
        }).join();
        ASSERT_TRUE(testkit::turnUntil([&] { return notices.size() == n && trades == n; }))
            << fromStream.size() << " prints, " << notices.size() << " notices, " << trades << " trades";
        EXPECT_EQ(fromStream.back(), n);
        EXPECT_EQ(notices.back(), n);
    }
}

// A queue woken while its thread's reader is in its turn (the stream's print into the coalescer
// just as the reader takes the bus's byte): its drain comes on that turn or the next, and the
// prints after it still wake the thread.
TEST(QuietWake, AWakeDuringTheReadersTurnLeavesLaterPrintsTheirWake) {
    if (!QuietWake::reachesEveryProducer())
        GTEST_SKIP() << "the queues sleep only where their flag reaches every producer at once";
    TradeBus bus(60, 64);
    TickCoalescer coalescer(64, 60);
    QObject ctx;
    size_t trades = 0, ticks = 0;
    QObject::connect(&bus, &TradeBus::tradesReceived, &ctx,
                     [&](const TradeTickList& l) { trades += size_t(l.size()); });
    QObject::connect(&coalescer, &TickCoalescer::ticks, &ctx, [&](const TickBatch& b) { ticks += size_t(b.size()); });
    testkit::passQuietSpell(100);
    QuietWake::runOnceBetweenReadAndFlagForTest(
        [&] { std::thread([&] { coalescer.pushOrDrop(makeEvent(1)); }).join(); });
    std::thread([&] { bus.pushTrade(QStringLiteral("ES"), 5000.0, 1, true, 1); }).join();
    ASSERT_TRUE(testkit::turnUntil([&] { return trades == 1 && ticks == 1; }))
        << trades << " trades, " << ticks << " ticks";
    for (uint64_t n = 2; n <= 4; ++n) {
        SCOPED_TRACE(n);
        testkit::passQuietSpell(100);
        std::thread([&] {
            coalescer.pushOrDrop(makeEvent(n));
            bus.pushTrade(QStringLiteral("ES"), 5000.0, 1, true, int64_t(n));
        }).join();
        ASSERT_TRUE(testkit::turnUntil([&] { return trades == n && ticks == n; }))
            << trades << " trades, " << ticks << " ticks: the thread's pipe took no byte";
    }
}

TEST(TradeBus, ProducerThreadAndGuiDrainKeepOrder) {
    TradeBus bus(240, 512);
    QObject ctx;
    Collected got;
    collect(bus, got, ctx);
    constexpr int kN = 50000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < kN; ++i)
            while (!bus.pushTrade(QStringLiteral("ES"), 1.0 + i, 1, true, i))
                std::this_thread::yield();
        done = true;
    });
    while (!done.load())
        bus.drain();
    producer.join();
    bus.drain();
    bus.drain();
    const auto all = got.all();
    ASSERT_EQ(all.size(), size_t(kN));
    for (int i = 0; i < kN; ++i)
        ASSERT_EQ(all[i].timeUs, i);
}

TEST(SpscQueue, ApplicationCapacitiesTakeThePowerOfTwoSlotsAndStillHoldExactly) {
    for (uint64_t capacity : {65536ull, 131072ull, 5ull}) {
        SpscQueue<uint64_t> q(capacity);
        EXPECT_EQ(q.slotCount(), std::bit_ceil(capacity)) << capacity;
        EXPECT_EQ(q.slotCount() & (q.slotCount() - 1), 0u) << capacity;
        uint64_t accepted = 0, v = 0;
        // Start half-way round so the full ring wraps past the end of the slots.
        for (uint64_t i = 0; i < capacity / 2; ++i) {
            ASSERT_TRUE(q.tryPush(i));
            ASSERT_TRUE(q.tryPop(v));
        }
        while (q.tryPush(accepted))
            ++accepted;
        EXPECT_EQ(accepted, capacity);
        for (uint64_t i = 0; i < capacity; ++i) {
            ASSERT_TRUE(q.tryPop(v));
            ASSERT_EQ(v, i);
        }
        EXPECT_FALSE(q.tryPop(v));
    }
}

TEST(SpscQueue, ProducerThreadAndConsumerThreadKeepOrder) {
    SpscQueue<uint64_t> q(1000); // not a power of two: 1024 slots, 1000 places
    constexpr uint64_t kCount = 200000;
    std::thread producer([&] {
        for (uint64_t i = 0; i < kCount;)
            if (q.tryPush(i))
                ++i;
    });
    uint64_t expect = 0, v = 0;
    bool ordered = true;
    while (expect < kCount) {
        if (q.tryPop(v)) {
            ordered &= v == expect;
            ++expect;
        }
    }
    producer.join();
    EXPECT_TRUE(ordered);
    EXPECT_FALSE(q.tryPop(v));
}

TEST(MpmcDropRing, RunPopsTakeElementsInOrderAndNeverTwiceUnderConcurrentDrops) {
    for (uint64_t capacity : {8ull, 6ull}) { // the masked ring and the other one
        MpmcDropRing<uint64_t> ring(capacity);
        constexpr uint64_t kPer = 100000;
        std::atomic<uint64_t> dropped{0};
        std::atomic<int> done{0};
        auto producer = [&](uint64_t base) {
            for (uint64_t i = 0; i < kPer; ++i)
                dropped += ring.pushDropOldest(base + i);
            ++done;
        };
        std::vector<char> seen(2 * kPer, 0);
        uint64_t popped = 0, lastA = 0, lastB = 0;
        bool dup = false, ordered = true;
        uint64_t run[16];
        auto take = [&](size_t n) {
            for (size_t i = 0; i < n; ++i) {
                const uint64_t v = run[i];
                dup |= seen[v] != 0;
                seen[v] = 1;
                uint64_t& last = v < kPer ? lastA : lastB;
                ordered &= v + 1 > last; // each producer's elements come out in its order
                last = v + 1;
                ++popped;
            }
        };
        std::thread a(producer, 0), b(producer, kPer);
        while (done.load() < 2)
            take(ring.tryPopBatch(run, 16));
        a.join();
        b.join();
        while (size_t n = ring.tryPopBatch(run, 16))
            take(n);
        EXPECT_FALSE(dup) << capacity;
        EXPECT_TRUE(ordered) << capacity;
        EXPECT_EQ(popped + dropped.load(), 2 * kPer) << capacity;
    }
}

// Runs that start anywhere in the ring and cross its end, for masked and other capacities:
// each run holds exactly the oldest queued elements in order, and the cells it frees take
// new elements again.
TEST(MpmcDropRing, RunPopsAcrossTheEndOfTheRingKeepOrder) {
    for (uint64_t capacity : {2ull, 3ull, 5ull, 8ull, 13ull}) {
        MpmcDropRing<uint64_t> ring(capacity);
        uint64_t next = 0, expected = 0;
        uint64_t run[32];
        for (uint64_t round = 0; round < 4 * capacity; ++round) {
            const uint64_t fill = 1 + (round * 7) % capacity;
            for (uint64_t i = 0; i < fill; ++i)
                ASSERT_EQ(ring.pushDropOldest(next++), 0u) << capacity;
            const size_t want = 1 + static_cast<size_t>((round * 5) % (capacity + 2));
            size_t got = ring.tryPopBatch(run, want);
            ASSERT_EQ(got, std::min<size_t>(want, fill)) << capacity << " round " << round;
            for (size_t i = 0; i < got; ++i)
                ASSERT_EQ(run[i], expected++) << capacity << " round " << round;
            while ((got = ring.tryPopBatch(run, 32)) > 0)
                for (size_t i = 0; i < got; ++i)
                    ASSERT_EQ(run[i], expected++) << capacity << " round " << round;
        }
        EXPECT_EQ(expected, next) << capacity;
    }
}

// One producer thread against a consumer taking runs, for a ring that is full most of the
// time: every element is handed out or discarded exactly once, and in the producer's order.
TEST(DropOldestRing, RunPopsUnderConstantDiscardsKeepOrderAndLoseNothingUncounted) {
    for (uint64_t capacity : {1ull, 6ull, 8ull}) {
        DropOldestRing<uint64_t> ring(capacity);
        EXPECT_EQ(ring.capacity(), capacity);
        constexpr uint64_t kPushes = 300000;
        std::atomic<uint64_t> dropped{0};
        std::atomic<bool> done{false};
        std::thread producer([&] {
            for (uint64_t i = 1; i <= kPushes; ++i)
                dropped += ring.pushDropOldest(i);
            done = true;
        });
        std::vector<char> seen(kPushes + 1, 0);
        uint64_t popped = 0, last = 0;
        bool dup = false, ordered = true;
        uint64_t run[16];
        auto take = [&](size_t n) {
            for (size_t i = 0; i < n; ++i) {
                dup |= seen[run[i]] != 0;
                seen[run[i]] = 1;
                ordered &= run[i] > last;
                last = run[i];
                ++popped;
            }
        };
        while (!done.load())
            take(ring.tryPopBatch(run, 1 + popped % 16));
        producer.join();
        while (size_t n = ring.tryPopBatch(run, 16))
            take(n);
        EXPECT_FALSE(dup) << capacity;
        EXPECT_TRUE(ordered) << capacity;
        EXPECT_EQ(popped + dropped.load(), kPushes) << capacity;
    }
}

namespace {
// Pops one at a time until the ring is found empty; the values in the order they came.
template <typename Ring>
std::vector<uint64_t> popEachOne(Ring& ring) {
    std::vector<uint64_t> out;
    uint64_t v = 0;
    while (ring.tryPop(v))
        out.push_back(v);
    return out;
}

// Pushes `values` values from `first` on and returns how many elements the pushes lost.
template <typename Ring>
uint64_t pushFrom(Ring& ring, uint64_t first, uint64_t values) {
    uint64_t lost = 0;
    for (uint64_t i = 0; i < values; ++i)
        lost += ring.pushDropOldest(first + i);
    return lost;
}

bool consecutiveFrom(const std::vector<uint64_t>& got, uint64_t first) {
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != first + i)
            return false;
    return true;
}

// A consumer taking one element at a time from a ring at most half full claims positions
// ahead, not pushed yet. What happens to a ring that fills up next depends on whether the
// consumer still held that claim: handed back by a pop that found the ring empty, or taken on
// a ring already past half full, the oldest gives way; still held, the claimed oldest keep
// their places and the new elements give way, and nothing is ever both delivered and lost.
template <typename Ring>
void checkOneAtATimePopsAgainstAFillingRing() {
    constexpr uint64_t kCap = 4096;
    constexpr uint64_t kOver = 10;
    struct Case {
        const char* name;
        uint64_t queuedBeforePop; // elements pushed before the consumer takes one
        bool popUntilEmpty;       // the consumer then takes until it finds the ring empty
        uint64_t firstLeft;       // first value left after the ring was overfilled
        uint64_t lost;            // elements the overfilling pushes lost
    };
    const Case cases[] = {
        // the claim was handed back: the 10 oldest of the flood give way
        {"claim handed back", 1, true, 1 + kOver, kOver},
        // past half full only the popped position was claimed: the 10 oldest give way
        {"ring past half full", kCap, false, 1 + kOver, kOver},
        // claimed ahead and still held: the claimed oldest stay, 10 new elements give way
        {"claim still held", 1, false, 1, kOver},
    };
    for (const Case& c : cases) {
        Ring ring(kCap);
        ASSERT_GT(ring.claimAhead(), kOver) << c.name;
        ASSERT_EQ(pushFrom(ring, 0, c.queuedBeforePop), 0u) << c.name;
        uint64_t v = ~0ull;
        ASSERT_TRUE(ring.tryPop(v)) << c.name;
        ASSERT_EQ(v, 0u) << c.name;
        std::vector<uint64_t> early;
        if (c.popUntilEmpty)
            early = popEachOne(ring);
        const uint64_t next = c.queuedBeforePop;
        const uint64_t pushes = kCap - (c.queuedBeforePop - 1 - early.size()) + kOver;
        const uint64_t lost = pushFrom(ring, next, pushes);
        const std::vector<uint64_t> left = popEachOne(ring);
        EXPECT_EQ(lost, c.lost) << c.name;
        ASSERT_EQ(left.size(), kCap) << c.name;
        EXPECT_EQ(left.front(), c.firstLeft) << c.name;
        EXPECT_TRUE(consecutiveFrom(left, c.firstLeft)) << c.name;
        EXPECT_EQ(1 + early.size() + left.size() + lost, c.queuedBeforePop + pushes) << c.name;

        // Found empty, the ring takes new elements again and hands them out in order.
        EXPECT_EQ(pushFrom(ring, 1000000, 3), 0u) << c.name;
        EXPECT_EQ(popEachOne(ring), (std::vector<uint64_t>{1000000, 1000001, 1000002})) << c.name;
    }
}

// Single pops and run pops mixed: a run pop first hands out what the single pop claimed
// ahead and was pushed since, then claims the rest; nothing is skipped or repeated.
template <typename Ring>
void checkRunPopsAfterASinglePop() {
    Ring ring(4096);
    const uint64_t ahead = ring.claimAhead();
    ASSERT_GT(ahead, 2u);
    ASSERT_EQ(pushFrom(ring, 0, 1), 0u);
    uint64_t v = 0;
    ASSERT_TRUE(ring.tryPop(v));
    ASSERT_EQ(pushFrom(ring, 1, 3 * ahead), 0u);
    std::vector<uint64_t> got;
    uint64_t run[512];
    while (size_t n = ring.tryPopBatch(run, 512))
        got.insert(got.end(), run, run + n);
    ASSERT_EQ(got.size(), 3 * ahead);
    EXPECT_TRUE(consecutiveFrom(got, 1));

    // A run pop that finds a claim with nothing pushed hands the claim back, so a ring filled
    // afterwards lets its oldest give way.
    ASSERT_EQ(pushFrom(ring, 1000, 1), 0u);
    ASSERT_TRUE(ring.tryPop(v));
    ASSERT_EQ(v, 1000u);
    EXPECT_EQ(ring.tryPopBatch(run, 16), 0u);
    EXPECT_EQ(pushFrom(ring, 2000, 4096 + 5), 5u);
    const std::vector<uint64_t> left = popEachOne(ring);
    ASSERT_EQ(left.size(), 4096u);
    EXPECT_TRUE(consecutiveFrom(left, 2005));
}

// A consumer caught mid-copy of the first element it claimed ahead on a nearly empty ring,
// and a producer that fills the ring and goes on: no push waits, none overwrites the slot
// being copied, and once the consumer moves on everything queued comes out in order.
template <typename Ring>
void checkConsumerStalledInsideItsClaimAhead() {
    constexpr uint64_t kCap = 256;
    constexpr uint64_t kPushes = kCap + 40;
    Ring ring(kCap);
    ASSERT_GT(ring.claimAhead(), 1u);
    ASSERT_EQ(ring.pushDropOldest(Gated(0)), 0u);

    Gated::inCopy = false;
    Gated::release = false;
    uint64_t consumerGot = ~0ull;
    std::thread consumer([&] {
        Gated::holdCopies = true;
        Gated out;
        if (ring.tryPop(out))
            consumerGot = out.v;
    });
    while (!Gated::inCopy.load())
        std::this_thread::yield();

    uint64_t lost = 0;
    std::atomic<bool> pushesDone{false};
    std::thread producer([&] {
        for (uint64_t i = 1; i <= kPushes; ++i)
            lost += ring.pushDropOldest(Gated(i));
        pushesDone = true;
    });
    const bool finishedWhileStalled = pushesFinishWhileHeld(pushesDone, consumer, producer);

    EXPECT_TRUE(finishedWhileStalled) << "a push waited for the stalled consumer";
    EXPECT_EQ(consumerGot, 0u);
    std::vector<uint64_t> left;
    Gated v;
    while (ring.tryPop(v))
        left.push_back(v.v);
    // The slot of the element being copied is the one the kCap-th push needs.
    EXPECT_EQ(left.size(), kCap - 1);
    EXPECT_EQ(lost, kPushes - (kCap - 1));
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_EQ(left[i], i + 1);
    EXPECT_EQ(ring.pushDropOldest(Gated(999)), 0u);
    ASSERT_TRUE(ring.tryPop(v));
    EXPECT_EQ(v.v, 999u);
}

// Producer threads against a consumer that takes single elements and runs in turn and now
// and then lets the producers run ahead, for rings that claim ahead and fill up over and over:
// every element is handed out or counted lost exactly once, in its producer's order. With
// several producers, discards of the oldest race the consumer's claims and their hand-backs.
template <typename Ring>
void checkSinglePopsAgainstAFillingRing(int producers, uint64_t pushesEach) {
    for (uint64_t capacity : {200ull, 1024ull, 4096ull}) { // 200 is not a power of two
        Ring ring(capacity);
        ASSERT_GT(ring.claimAhead(), 1u) << capacity;
        std::atomic<uint64_t> dropped{0};
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        // Element i of producer p is p * pushesEach + i, from 1 on.
        for (int p = 0; p < producers; ++p)
            threads.emplace_back([&, p] {
                uint64_t mine = 0;
                for (uint64_t i = 1; i <= pushesEach; ++i)
                    mine += ring.pushDropOldest(uint64_t(p) * pushesEach + i);
                dropped += mine;
                ++done;
            });
        std::vector<char> seen(uint64_t(producers) * pushesEach + 1, 0);
        std::vector<uint64_t> last(static_cast<size_t>(producers), 0);
        uint64_t popped = 0, round = 0;
        bool dup = false, ordered = true;
        auto take = [&](uint64_t v) {
            dup |= seen[v] != 0;
            seen[v] = 1;
            uint64_t& mine = last[static_cast<size_t>((v - 1) / pushesEach)];
            ordered &= v > mine;
            mine = v;
            ++popped;
        };
        uint64_t run[16];
        auto consume = [&] {
            ++round;
            if (round % 5 == 0) {
                const size_t n = ring.tryPopBatch(run, 1 + round % 16);
                for (size_t i = 0; i < n; ++i)
                    take(run[i]);
                return n > 0;
            }
            uint64_t v = 0;
            if (!ring.tryPop(v))
                return false;
            take(v);
            if (round % 97 == 0)
                std::this_thread::yield(); // the producer runs ahead while a claim is held
            return true;
        };
        while (done.load() < producers)
            consume();
        for (std::thread& t : threads)
            t.join();
        while (consume()) {
        }
        uint64_t v = 0;
        while (ring.tryPop(v))
            take(v);
        EXPECT_FALSE(dup) << capacity;
        EXPECT_TRUE(ordered) << capacity;
        EXPECT_EQ(popped + dropped.load(), uint64_t(producers) * pushesEach) << capacity;
    }
}
} // namespace

TEST(DropOldestRing, OneAtATimePopsLetTheOldestGiveWayUnlessTheyStillHoldItsPosition) {
    checkOneAtATimePopsAgainstAFillingRing<DropOldestRing<uint64_t>>();
}

TEST(MpmcDropRing, OneAtATimePopsLetTheOldestGiveWayUnlessTheyStillHoldItsPosition) {
    checkOneAtATimePopsAgainstAFillingRing<MpmcDropRing<uint64_t>>();
}

TEST(DropOldestRing, RunPopsAfterASinglePopTakeItsClaimedPositionsFirst) {
    checkRunPopsAfterASinglePop<DropOldestRing<uint64_t>>();
}

TEST(MpmcDropRing, RunPopsAfterASinglePopTakeItsClaimedPositionsFirst) {
    checkRunPopsAfterASinglePop<MpmcDropRing<uint64_t>>();
}

TEST(DropOldestRing, ConsumerStalledInsideItsClaimAheadNeverBlocksTheProducer) {
    checkConsumerStalledInsideItsClaimAhead<DropOldestRing<Gated>>();
}

TEST(MpmcDropRing, ConsumerStalledInsideItsClaimAheadNeverBlocksTheProducer) {
    checkConsumerStalledInsideItsClaimAhead<MpmcDropRing<Gated>>();
}

TEST(DropOldestRing, SinglePopsAgainstAFillingRingLoseNothingUncounted) {
    checkSinglePopsAgainstAFillingRing<DropOldestRing<uint64_t>>(1, 400000);
}

TEST(MpmcDropRing, SinglePopsAgainstSeveralFillingProducersLoseNothingUncounted) {
    checkSinglePopsAgainstAFillingRing<MpmcDropRing<uint64_t>>(3, 150000);
}

// More producing threads than the coalescer has lanes of their own: the extra ones share a
// ring, and still every thread's events arrive in its order, none twice, all counted, whether
// the events are copied in or written where they are queued.
TEST(TickCoalescer, ManyProducersKeepTheirOwnOrderAndCountersBalance) {
    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "written in place" : "copied in");
        constexpr int kThreads = 7;
        constexpr uint64_t kPer = 40000;
        TickCoalescer tc(256, 60);
        std::atomic<int> finished{0};
        uint64_t last[kThreads] = {};
        bool ordered = true;
        QObject ctx;
        QObject::connect(&tc, &TickCoalescer::tick, &ctx, [&](const TickEvent& ev) {
            ordered &= ev.size + 1 > last[ev.side];
            last[ev.side] = ev.size + 1;
        });
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (uint64_t i = 0; i < kPer; ++i) {
                    const TickEvent ev = makeEvent(i, static_cast<uint8_t>(t));
                    if (inPlace)
                        tc.emplaceOrDrop([&ev](TickEvent& slot) noexcept { slot = ev; });
                    else
                        tc.pushOrDrop(ev);
                }
                ++finished;
            });
        while (finished.load() < kThreads)
            tc.onDrainTimer();
        for (auto& th : threads)
            th.join();
        while (tc.onDrainTimer() > 0) {
        }
        EXPECT_TRUE(ordered);
        EXPECT_EQ(tc.drained() + tc.dropped(), kThreads * kPer);
    }
}

// A thread that feeds two coalescers in turn: each event lands in the one it was pushed to,
// and a coalescer made after another was destroyed does not inherit its lanes.
TEST(TickCoalescer, ThreadFeedingSeveralCoalescersReachesEachOne) {
    auto a = std::make_unique<TickCoalescer>(64, 60);
    TickCoalescer b(64, 60);
    for (uint64_t i = 0; i < 10; ++i) {
        a->pushOrDrop(makeEvent(i));
        b.pushOrDrop(makeEvent(100 + i));
    }
    std::vector<uint64_t> want(10);
    for (uint64_t i = 0; i < 10; ++i)
        want[i] = i;
    EXPECT_EQ(collectTicks(*a), want);
    a.reset();
    TickCoalescer c(64, 60);
    c.pushOrDrop(makeEvent(7));
    EXPECT_EQ(collectTicks(c), std::vector<uint64_t>{7});
    for (uint64_t i = 0; i < 10; ++i)
        want[i] = 100 + i;
    EXPECT_EQ(collectTicks(b), want);
}

// The producer reuses the last symbol's tag while the symbol stays the same: a change in any
// of the first 23 characters, or in the length, must still give the new symbol.
TEST(TradeBus, EachTradeKeepsItsOwnSymbolAcrossSymbolChanges) {
    TradeBus bus(60, 64);
    QObject ctx;
    Collected got;
    collect(bus, got, ctx);
    const QString pushed[] = {QStringLiteral("ES"),  QStringLiteral("ES"),   QStringLiteral("NQ"),
                              QStringLiteral("ESZ"), QStringLiteral("E"),    QString(),
                              QStringLiteral("ES"),  QString(30, u'Y'),      QString(23, u'Y') + QStringLiteral("ZZ"),
                              QString(22, u'Y'),     QStringLiteral("é€")};
    for (const QString& s : pushed)
        ASSERT_TRUE(bus.pushTrade(s, 1, 1, true, 0));
    bus.drain();
    const auto all = got.all();
    ASSERT_EQ(all.size(), std::size(pushed));
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].symbol, TradeBus::symbolTag(pushed[i]).text) << i;
    EXPECT_EQ(all[7].symbol, QString(23, u'Y'));
    EXPECT_EQ(all[9].symbol, QString(22, u'Y'));
}

namespace {

// The process's resident bytes, as the kernel counts them.
int64_t residentBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return int64_t(resident) * ::sysconf(_SC_PAGESIZE);
}

// A ring of a million events is 64 MiB of slots: made, it must hold only the pages its elements
// reach, or every lane of the terminal costs its whole size from its first event on. A hundred
// events reach a few pages; a megabyte leaves room for the allocator's and a sanitizer's own.
template <typename Ring, typename Push, typename Pop>
void checkAFreshRingTouchesOnlyWhatItCarries(const char* name, Push push, Pop pop) {
    constexpr uint64_t kEvents = uint64_t(1) << 20;
    const int64_t before = residentBytes();
    Ring ring(kEvents);
    for (uint64_t n = 1; n <= 100; ++n)
        push(ring, makeEvent(n));
    const int64_t grown = residentBytes() - before;
    EXPECT_LT(grown, int64_t(1) << 20) << name << ": " << grown / 1024 << " KiB resident";
    TickEvent out;
    for (uint64_t n = 1; n <= 100; ++n) {
        ASSERT_TRUE(pop(ring, out)) << name << " #" << n;
        EXPECT_EQ(out.size, n) << name;
        EXPECT_EQ(out.textView(), "ES") << name;
    }
    EXPECT_FALSE(pop(ring, out)) << name;
}

} // namespace

TEST(Rings, AFreshRingHoldsOnlyThePagesItsEventsReach) {
    checkAFreshRingTouchesOnlyWhatItCarries<SpscQueue<TickEvent>>(
        "spsc", [](auto& r, const TickEvent& e) { r.tryPush(e); }, [](auto& r, TickEvent& e) { return r.tryPop(e); });
    checkAFreshRingTouchesOnlyWhatItCarries<DropOldestRing<TickEvent>>(
        "drop-oldest", [](auto& r, const TickEvent& e) { r.pushDropOldest(e); },
        [](auto& r, TickEvent& e) { return r.tryPop(e); });
    // Its sequence numbers too (8 MiB here) hold only the pages its events reach.
    checkAFreshRingTouchesOnlyWhatItCarries<MpmcDropRing<TickEvent>>(
        "mpmc", [](auto& r, const TickEvent& e) { r.tryPush(e); }, [](auto& r, TickEvent& e) { return r.tryPop(e); });
}

namespace {

// Records whose every byte differs from element to element, so a byte copied from the wrong
// place, or not copied, shows: one cache line, three words, and a size the word copy does not
// take (it is copied as it stands).
template <size_t N, size_t Align>
struct alignas(Align) PatternRecord {
    unsigned char bytes[N];
};
using LineRecord = PatternRecord<64, 8>;
using WordsRecord = PatternRecord<24, 8>;
using OddRecord = PatternRecord<12, 4>;

template <typename R>
R patternRecord(uint64_t n) {
    R r;
    for (size_t b = 0; b < sizeof r.bytes; ++b)
        r.bytes[b] = static_cast<unsigned char>(n * 131 + b * 7 + 1);
    return r;
}

template <typename R>
bool sameRecord(const R& a, const R& b) {
    return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

// Each ring taking records built by the caller and copied in, popped one at a time or in runs.
template <typename R>
struct CopyInOps {
    std::function<void(const R&)> push;
    std::function<size_t(R* out, size_t max)> pop;
};

template <typename R>
struct CopyInRing {
    const char* name;
    bool dropsOldest;
    std::function<CopyInOps<R>(uint64_t capacity)> make;
};

template <typename Ring, typename R>
CopyInOps<R> singlePops(std::shared_ptr<Ring> ring, void (*push)(Ring&, const R&)) {
    return {[ring, push](const R& r) { push(*ring, r); },
            [ring](R* out, size_t) -> size_t { return ring->tryPop(*out) ? 1 : 0; }};
}

template <typename Ring, typename R>
CopyInOps<R> runPops(std::shared_ptr<Ring> ring, void (*push)(Ring&, const R&)) {
    return {[ring, push](const R& r) { push(*ring, r); },
            [ring](R* out, size_t max) { return ring->tryPopBatch(out, max); }};
}

template <typename R>
std::vector<CopyInRing<R>> copyInRings() {
    using Spsc = SpscQueue<R>;
    using Drop = DropOldestRing<R>;
    using Mpmc = MpmcDropRing<R>;
    return {
        {"spsc tryPush", false,
         [](uint64_t c) {
             return singlePops<Spsc, R>(std::make_shared<Spsc>(c), [](Spsc& q, const R& r) { q.tryPush(r); });
         }},
        {"drop-oldest, single pops", true,
         [](uint64_t c) {
             return singlePops<Drop, R>(std::make_shared<Drop>(c), [](Drop& q, const R& r) { q.pushDropOldest(r); });
         }},
        {"drop-oldest, runs", true,
         [](uint64_t c) {
             return runPops<Drop, R>(std::make_shared<Drop>(c), [](Drop& q, const R& r) { q.pushDropOldest(r); });
         }},
        {"mpmc tryPush", false,
         [](uint64_t c) {
             return singlePops<Mpmc, R>(std::make_shared<Mpmc>(c), [](Mpmc& q, const R& r) { q.tryPush(r); });
         }},
        {"mpmc drop-oldest, runs", true,
         [](uint64_t c) {
             return runPops<Mpmc, R>(std::make_shared<Mpmc>(c), [](Mpmc& q, const R& r) { q.pushDropOldest(r); });
         }},
    };
}

template <typename R>
void checkCopiedInRecordsArriveWhole(const char* recordName) {
    for (const CopyInRing<R>& kind : copyInRings<R>()) {
        for (uint64_t capacity : {5ull, 8ull}) {
            SCOPED_TRACE(std::string(kind.name) + ", " + recordName + ", capacity " + std::to_string(capacity));
            const CopyInOps<R> ring = kind.make(capacity);
            std::vector<R> out(capacity);
            uint64_t next = 0, expect = 0;
            // Three pushes then up to three pops, over and over: the positions wrap round the
            // slots several times and runs are cut at the end of the slots.
            while (expect < 10 * capacity) {
                for (int i = 0; i < 3; ++i)
                    ring.push(patternRecord<R>(next++));
                size_t got = ring.pop(out.data(), 3);
                while (got < 3) {
                    const size_t more = ring.pop(out.data() + got, 3 - got);
                    if (more == 0)
                        break;
                    got += more;
                }
                ASSERT_EQ(got, 3u);
                for (size_t i = 0; i < got; ++i, ++expect)
                    ASSERT_TRUE(sameRecord(out[i], patternRecord<R>(expect))) << "record " << expect;
            }
            // Overfilled with nobody popping: a drop ring keeps the newest, the others the oldest,
            // each record whole.
            for (uint64_t i = 0; i < capacity + 3; ++i)
                ring.push(patternRecord<R>(next++));
            const uint64_t first = kind.dropsOldest ? next - capacity : expect;
            size_t got = 0;
            while (got < capacity) {
                const size_t n = ring.pop(out.data() + got, capacity - got);
                if (n == 0)
                    break;
                got += n;
            }
            ASSERT_EQ(got, capacity);
            for (uint64_t i = 0; i < capacity; ++i)
                EXPECT_TRUE(sameRecord(out[i], patternRecord<R>(first + i))) << "record " << first + i;
            R extra;
            EXPECT_EQ(ring.pop(&extra, 1), 0u);
        }
    }
}

} // namespace

TEST(Rings, ACopiedInRecordArrivesWholeThroughTheWrapAndAFullRing) {
    checkCopiedInRecordsArriveWhole<LineRecord>("64-byte record");
    checkCopiedInRecordsArriveWhole<WordsRecord>("24-byte record");
    checkCopiedInRecordsArriveWhole<OddRecord>("12-byte record");
}

// The coalescer's copying push hands every member of an event on as it was built, the text's
// last bytes too.
TEST(TickCoalescer, ACopiedInEventArrivesWithEveryMember) {
    TickCoalescer c(8, 60);
    std::vector<TickEvent> sent;
    for (uint64_t i = 0; i < 20; ++i) {
        TickEvent ev;
        ev.kind = i % 2 ? TickEvent::kTrade : TickEvent::kNotice;
        ev.side = static_cast<uint8_t>(i % 2);
        ev.timeNs = static_cast<int64_t>(1'700'000'000'000'000'000 + i);
        ev.price = 4500.25 + static_cast<double>(i);
        ev.size = 1000 + i;
        ev.setText("ABCDEFGHIJKLMNOPQRSTUV" + std::to_string(i % 10));
        sent.push_back(ev);
    }
    std::vector<TickEvent> got;
    QObject ctx;
    QObject::connect(&c, &TickCoalescer::tick, &ctx, [&](const TickEvent& ev) { got.push_back(ev); });
    for (size_t i = 0; i < sent.size(); ++i) {
        c.pushOrDrop(sent[i]);
        if (i % 3 == 2) // drains between pushes, so the lane's positions wrap
            c.onDrainTimer();
    }
    while (c.onDrainTimer() > 0) {
    }
    ASSERT_EQ(got.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(got[i].kind, sent[i].kind);
        EXPECT_EQ(got[i].side, sent[i].side);
        EXPECT_EQ(got[i].timeNs, sent[i].timeNs);
        EXPECT_EQ(got[i].reserved, 0u);
        EXPECT_EQ(got[i].price, sent[i].price);
        EXPECT_EQ(got[i].size, sent[i].size);
        EXPECT_EQ(got[i].textView(), sent[i].textView());
    }
}

// An event copied in reaches the consumer with every member as the producer wrote it, through
// each ring that copies events in, and the bytes the copy leaves out are the event's padding
// alone: a member added without its bytes marked would arrive as whatever its slot held before.
TEST(TickEvent, ACopiedInEventArrivesWithEveryMemberThroughEachRing) {
    TickEvent sent;
    sent.assign(TickEvent::kTrade, 1, -1234567890123LL, 4321.75, 0x0102030405060708ULL, "ABCDEFGHIJKLMNOPQRSTUVW");
    sent.reserved = 0x1122334455667788ULL;
    // Every slot first holds an event unlike the one sent, so a member left out shows.
    TickEvent stale;
    stale.assign(TickEvent::kNotice, 0, 77, -1.0, 99, "zzzzzzzzzzzzzzzzzzzzzzz");
    stale.reserved = 5;
    const auto sameMembers = [&sent](const TickEvent& got) {
        EXPECT_EQ(got.kind, sent.kind);
        EXPECT_EQ(got.side, sent.side);
        EXPECT_EQ(got.timeNs, sent.timeNs);
        EXPECT_EQ(got.reserved, sent.reserved);
        EXPECT_EQ(got.price, sent.price);
        EXPECT_EQ(got.size, sent.size);
        EXPECT_EQ(0, std::memcmp(got.text, sent.text, sizeof sent.text));
    };
    const std::vector<std::pair<const char*, std::function<TickEvent()>>> rings = {
        {"slot", [&] {
             TickEvent slot = stale;
             copyIntoSlot(slot, sent);
             return slot;
         }},
        {"DropOldestRing", [&] {
             DropOldestRing<TickEvent> r(4);
             r.pushDropOldest(stale);
             r.pushDropOldest(stale);
             r.pushDropOldest(stale);
             r.pushDropOldest(stale);
             TickEvent out;
             for (int i = 0; i < 4; ++i)
                 r.tryPop(out);
             r.pushDropOldest(sent);
             r.tryPop(out);
             return out;
         }},
        {"MpmcDropRing", [&] {
             MpmcDropRing<TickEvent> r(2);
             r.pushDropOldest(stale);
             r.pushDropOldest(stale);
             r.pushDropOldest(sent); // over the oldest
             TickEvent out[2];
             EXPECT_EQ(r.tryPopBatch(out, 2), 2u);
             return out[1];
         }},
        // Taken back by a second producer, the ring copies in as one of several, by both pushes.
        {"MpmcDropRing shared, over the oldest", [&] {
             MpmcDropRing<TickEvent> r(2);
             r.pushDropOldest(stale);
             std::thread([&] { r.pushDropOldest(stale); }).join();
             EXPECT_FALSE(r.ownedByOneProducer());
             r.pushDropOldest(sent);
             TickEvent out[2];
             EXPECT_EQ(r.tryPopBatch(out, 2), 2u);
             return out[1];
         }},
        {"MpmcDropRing shared, tryPush", [&] {
             MpmcDropRing<TickEvent> r(2);
             r.pushDropOldest(stale);
             std::thread([&] { r.pushDropOldest(stale); }).join();
             EXPECT_FALSE(r.ownedByOneProducer());
             TickEvent out[2];
             EXPECT_EQ(r.tryPopBatch(out, 2), 2u);
             EXPECT_TRUE(r.tryPush(sent));
             EXPECT_EQ(r.tryPopBatch(out, 2), 1u);
             return out[0];
         }},
        {"SpscQueue", [&] {
             SpscQueue<TickEvent> q(2);
             TickEvent out;
             q.tryPush(stale);
             q.tryPop(out);
             q.tryPush(stale);
             q.tryPop(out);
             q.tryPush(sent);
             q.tryPop(out);
             return out;
         }},
    };
    for (const auto& [name, carry] : rings) {
        SCOPED_TRACE(name);
        sameMembers(carry());
    }
#if defined(__has_builtin)
#if __has_builtin(__builtin_clear_padding)
    alignas(TickEvent) unsigned char probe[sizeof(TickEvent)];
    std::memset(probe, 0xFF, sizeof probe);
    __builtin_clear_padding(reinterpret_cast<TickEvent*>(probe));
    for (size_t w = 0; w < sizeof(TickEvent) / 8; ++w) {
        uint64_t members;
        std::memcpy(&members, probe + 8 * w, 8);
        EXPECT_EQ(TickEvent::valueBytes()[w], members) << "word " << w;
    }
#endif
#endif
}

namespace {

// Which bytes of each 8-byte word the members at `at` (offset, size pairs) take, as an element
// that says so gives them to copyIntoSlot.
template <size_t kWords, size_t kMembers>
constexpr std::array<uint64_t, kWords> memberBytes(const std::array<std::pair<size_t, size_t>, kMembers>& at) {
    std::array<uint64_t, kWords> bytes{};
    for (const auto& [offset, size] : at)
        for (size_t b = offset; b < offset + size; ++b)
            bytes[b / 8] |= uint64_t(0xFF) << (8 * (b % 8));
    return bytes;
}

// Elements whose 8-byte words mix members of every width with padding in different places.
struct NarrowFirst { // a byte, a gap, two bytes, four bytes: every piece width in one word
    uint8_t a;
    uint16_t b;
    uint32_t c;
    uint64_t d;
    static constexpr std::array<uint64_t, 2> valueBytes() noexcept {
        return memberBytes<2, 4>({{{offsetof(NarrowFirst, a), 1},
                                   {offsetof(NarrowFirst, b), 2},
                                   {offsetof(NarrowFirst, c), 4},
                                   {offsetof(NarrowFirst, d), 8}}});
    }
};
struct WideFirst { // four bytes then one and three of padding, then a whole word
    uint32_t a;
    uint8_t b;
    uint64_t c;
    static constexpr std::array<uint64_t, 2> valueBytes() noexcept {
        return memberBytes<2, 3>(
            {{{offsetof(WideFirst, a), 4}, {offsetof(WideFirst, b), 1}, {offsetof(WideFirst, c), 8}}});
    }
};
struct Scattered { // lone bytes and pairs at odd and even places, padding after them
    uint8_t a;
    uint8_t b;
    uint16_t c;
    uint8_t d;
    uint8_t e[2];
    uint16_t f;
    uint8_t g;
    uint64_t h;
    static constexpr std::array<uint64_t, 3> valueBytes() noexcept {
        return memberBytes<3, 8>({{{offsetof(Scattered, a), 1},
                                   {offsetof(Scattered, b), 1},
                                   {offsetof(Scattered, c), 2},
                                   {offsetof(Scattered, d), 1},
                                   {offsetof(Scattered, e), 2},
                                   {offsetof(Scattered, f), 2},
                                   {offsetof(Scattered, g), 1},
                                   {offsetof(Scattered, h), 8}}});
    }
};

static_assert(sizeof(NarrowFirst) == 16 && sizeof(WideFirst) == 16 && sizeof(Scattered) == 24);

// Copies `source` in over a slot of 0xAA bytes from a copy of it whose padding bytes are 0x55:
// every member byte arrives and no padding byte of the slot changes.
template <typename T>
void expectMembersCopiedPaddingLeft(const char* name, T source) {
    SCOPED_TRACE(name);
    alignas(T) unsigned char from[sizeof(T)], slot[sizeof(T)];
    std::memset(from, 0x55, sizeof from);
    std::memset(slot, 0xAA, sizeof slot);
    // Distinct member bytes, laid over the 0x55 background wherever a member stands.
    unsigned char values[sizeof(T)];
    std::memcpy(values, &source, sizeof values);
    for (size_t b = 0; b < sizeof(T); ++b)
        if ((T::valueBytes()[b / 8] >> (8 * (b % 8))) & 0xFF)
            from[b] = values[b];
    copyIntoSlot(*reinterpret_cast<T*>(slot), *reinterpret_cast<const T*>(from));
    for (size_t b = 0; b < sizeof(T); ++b) {
        const bool member = (T::valueBytes()[b / 8] >> (8 * (b % 8))) & 0xFF;
        EXPECT_EQ(slot[b], member ? from[b] : 0xAA) << "byte " << b << (member ? " (member)" : " (padding)");
    }
}

} // namespace

// A word that is partly padding is copied in member by member in the widest pieces it holds: every
// member byte arrives, whatever its width and place in the word, and the slot's padding keeps what
// it held.
TEST(TickEvent, ACopyIntoASlotTakesEveryMemberByteAndNoPadding) {
    expectMembersCopiedPaddingLeft("a byte, a pair, four", NarrowFirst{0x11, 0x2233, 0x44556677, 0x8899AABBCCDDEEFFull});
    expectMembersCopiedPaddingLeft("four, a byte", WideFirst{0x01020304, 0x05, 0x060708090A0B0C0Dull});
    expectMembersCopiedPaddingLeft("scattered", Scattered{0x01, 0x02, 0x0304, 0x05, {0x06, 0x07}, 0x0809, 0x0A,
                                                          0x0B0C0D0E0F101112ull});
}
