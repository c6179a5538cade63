// The several-producer drop ring beyond the cases beside the other rings: the exact count of what
// a full ring gives up for capacities that do and do not take the mask, whether its first
// producer still owns it or it is shared, free-running producers against a consumer that mixes
// single pops and runs, and producers joining a ring its first producer owns.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "data/MpmcDropRing.h"

using namespace quorvane;

namespace {

using U64DropRing = MpmcDropRing<uint64_t>;

// The two ways the consumer takes elements: one at a time and in runs.
struct DropRingTaker {
    const char* name;
    std::function<std::vector<uint64_t>(U64DropRing&)> takeAll;
};

// Far more than any ring here holds: a ring that hands out more has gone wrong, and the case
// fails instead of spinning.
constexpr size_t kMostTaken = size_t(1) << 16;

std::vector<uint64_t> takeEachOfRing(U64DropRing& ring) {
    std::vector<uint64_t> out;
    uint64_t v = 0;
    while (out.size() < kMostTaken && ring.tryPop(v))
        out.push_back(v);
    return out;
}

std::vector<uint64_t> takeRunsOfRing(U64DropRing& ring) {
    std::vector<uint64_t> out;
    uint64_t run[5];
    while (out.size() < kMostTaken)
        if (size_t n = ring.tryPopBatch(run, 5))
            out.insert(out.end(), run, run + n);
        else
            break;
    return out;
}

const DropRingTaker kDropRingTakers[] = {{"tryPop", takeEachOfRing}, {"tryPopBatch", takeRunsOfRing}};

std::vector<uint64_t> valuesFrom(uint64_t from, uint64_t count) {
    std::vector<uint64_t> out;
    for (uint64_t i = 0; i < count; ++i)
        out.push_back(from + i);
    return out;
}

// A ring's first producer owns it and claims without a compare-and-swap until another thread
// pushes. Handed on as made, the ring is owned by whichever thread pushes first (the test's own);
// shared, another thread has pushed once and that element has been taken again, so the test's
// first push takes the ring back and every push after it claims as one of several. `prepare`
// returns how many positions it used.
struct RingOwnership {
    const char* name;
    uint64_t (*prepare)(U64DropRing& ring);
};

uint64_t ownedByFirstPusher(U64DropRing&) { return 0; }

uint64_t sharedByTwoThreads(U64DropRing& ring) {
    std::thread([&ring] { ring.pushDropOldest(0); }).join();
    uint64_t taken = 0;
    // A run pop, which claims only what it takes: a single pop may keep positions ahead claimed.
    EXPECT_EQ(ring.tryPopBatch(&taken, 1), 1u);
    return 1;
}

const RingOwnership kOwnerships[] = {{"owned", ownedByFirstPusher}, {"shared", sharedByTwoThreads}};

} // namespace

// Overfilled with no consumer, the ring gives up exactly one oldest element per push past its
// capacity, and the newest capacity's worth comes out in order; afterwards it takes a full
// ring's worth again without a loss.
TEST(MpmcDropRing, AFullRingGivesUpExactlyOneOldestPerPush) {
    for (const RingOwnership& ownership : kOwnerships) {
        for (const uint64_t capacity : {2ull, 16ull, 64ull, 100ull, 1000ull}) {
            for (const DropRingTaker& take : kDropRingTakers) {
                SCOPED_TRACE(std::string(ownership.name) + ", capacity " + std::to_string(capacity) + ", " + take.name);
                U64DropRing ring(capacity);
                ownership.prepare(ring);
                const uint64_t pushes = 3 * capacity + 5;
                uint64_t lost = 0;
                for (uint64_t i = 0; i < pushes; ++i) {
                    const uint64_t n = ring.pushDropOldest(i);
                    EXPECT_EQ(n, i < capacity ? 0u : 1u) << "push " << i;
                    lost += n;
                }
                EXPECT_EQ(lost, pushes - capacity);
                EXPECT_EQ(take.takeAll(ring), valuesFrom(pushes - capacity, capacity));
                for (uint64_t i = 0; i < capacity; ++i)
                    EXPECT_EQ(ring.pushDropOldest(10000 + i), 0u);
                EXPECT_EQ(take.takeAll(ring), valuesFrom(10000, capacity));
                // Written in place too, and refused rather than dropped by tryPush on a full ring.
                for (uint64_t i = 0; i < capacity + 3; ++i)
                    EXPECT_EQ(ring.emplaceDropOldest([i](uint64_t& cell) noexcept { cell = 20000 + i; }),
                              i < capacity ? 0u : 1u);
                EXPECT_FALSE(ring.tryPush(1));
                EXPECT_EQ(take.takeAll(ring), valuesFrom(20003, capacity));
                EXPECT_TRUE(ring.tryPush(1));
                EXPECT_EQ(take.takeAll(ring), std::vector<uint64_t>{1});
            }
        }
    }
}

// Free-running threads, bounded in count: four producers (one yielding now and then between its
// pushes) against a consumer alternating single pops and runs of varying length, on a ring that
// is full much of the time. No element comes out twice, each producer's come out in its order,
// and what came out plus what the pushes said they lost is exactly what was pushed.
TEST(MpmcDropRing, FourProducersAgainstMixedPopsLoseNothingUncounted) {
    constexpr int kProducers = 4;
    constexpr uint64_t kPer = 60000;
    U64DropRing ring(64);
    std::atomic<uint64_t> lost{0};
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int id = 0; id < kProducers; ++id)
        threads.emplace_back([&, id] {
            uint64_t mine = 0;
            for (uint64_t i = 0; i < kPer; ++i) {
                mine += ring.pushDropOldest((uint64_t(id) << 20) | i);
                if (id == 0 && i % 97 == 0)
                    std::this_thread::yield();
            }
            lost += mine;
            ++done;
        });
    std::vector<char> seen(uint64_t(kProducers) << 20, 0);
    uint64_t last[kProducers] = {};
    uint64_t delivered = 0;
    bool twice = false, ordered = true;
    const auto note = [&](uint64_t v) {
        const auto who = static_cast<size_t>(v >> 20);
        twice |= seen[v] != 0;
        seen[v] = 1;
        ordered &= (v & 0xFFFFF) + 1 > last[who];
        last[who] = (v & 0xFFFFF) + 1;
        ++delivered;
    };
    uint64_t run[16];
    for (uint64_t turn = 0; done.load() < kProducers; ++turn) {
        if (turn % 2 == 0) {
            uint64_t v;
            while (ring.tryPop(v))
                note(v);
        } else {
            while (size_t n = ring.tryPopBatch(run, 1 + turn % 16))
                for (size_t i = 0; i < n; ++i)
                    note(run[i]);
        }
    }
    for (std::thread& t : threads)
        t.join();
    while (size_t n = ring.tryPopBatch(run, 16))
        for (size_t i = 0; i < n; ++i)
            note(run[i]);
    EXPECT_FALSE(twice);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(delivered + lost.load(), kProducers * kPer);
}

namespace {

// How a run reaches the ring: copied in from the caller's array, or written in its cells.
struct RunPusher {
    const char* name;
    uint64_t (*push)(U64DropRing& ring, const std::vector<uint64_t>& run);
};

uint64_t pushRunCopied(U64DropRing& ring, const std::vector<uint64_t>& run) {
    return ring.pushRunDropOldest(run.data(), run.size());
}

uint64_t pushRunInPlace(U64DropRing& ring, const std::vector<uint64_t>& run) {
    size_t next = 0;
    bool inOrder = true;
    const uint64_t lost = ring.emplaceRunDropOldest(run.size(), [&](uint64_t& cell, size_t k) noexcept {
        inOrder &= k == next++;
        cell = run[k];
    });
    // One call per element, in order: nobody else pushes, so none of the run is given up.
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(next, run.size());
    return lost;
}

const RunPusher kRunPushers[] = {{"pushRunDropOldest", pushRunCopied}, {"emplaceRunDropOldest", pushRunInPlace}};

} // namespace

// With no other producer, a run push does what as many single pushes do: from an empty, a half
// full or a full ring, with positions that cross the end of the slots, for capacities that do
// and do not take the mask, runs shorter and longer than the ring. What it lost and what comes
// out afterwards, in order, match a twin ring fed one push at a time.
TEST(MpmcDropRing, ARunPushEndsAsThatManySinglePushes) {
    for (const RingOwnership& ownership : kOwnerships) {
        for (const uint64_t capacity : {uint64_t(2), uint64_t(16), uint64_t(64), uint64_t(100)}) {
            for (const RunPusher& pusher : kRunPushers) {
                for (const uint64_t queued : {uint64_t(0), capacity / 2, capacity}) {
                    for (const uint64_t length :
                         {uint64_t(1), uint64_t(3), capacity - 1, capacity, capacity + 5, 2 * capacity + 3}) {
                        SCOPED_TRACE(std::string(ownership.name) + ", " + pusher.name + ", capacity " +
                                     std::to_string(capacity) + ", " + std::to_string(queued) + " queued, run of " +
                                     std::to_string(length));
                        U64DropRing ring(capacity), twin(capacity);
                        const uint64_t used = ownership.prepare(ring);
                        ownership.prepare(twin);
                        // Moves the positions to just before the end of the slots, so the run wraps.
                        uint64_t next = 1;
                        for (uint64_t i = used; i + 1 < capacity; ++i, ++next) {
                            ring.pushDropOldest(next);
                            twin.pushDropOldest(next);
                        }
                        takeEachOfRing(ring);
                        takeEachOfRing(twin);
                        for (uint64_t i = 0; i < queued; ++i, ++next) {
                            ASSERT_EQ(ring.pushDropOldest(next), 0u);
                            ASSERT_EQ(twin.pushDropOldest(next), 0u);
                        }
                        const std::vector<uint64_t> run = valuesFrom(next, length);
                        uint64_t twinLost = 0;
                        for (const uint64_t v : run)
                            twinLost += twin.pushDropOldest(v);
                        ASSERT_EQ(pusher.push(ring, run), twinLost);
                        EXPECT_EQ(takeRunsOfRing(ring), takeRunsOfRing(twin));
                        // The ring goes on as a ring: a push after the run comes out alone.
                        EXPECT_EQ(ring.pushDropOldest(7), 0u);
                        EXPECT_EQ(takeEachOfRing(ring), std::vector<uint64_t>{7});
                    }
                }
            }
        }
    }
}

namespace {

// A record of a whole cache line whose every word follows from the first, so an element read
// while it is written, or written in part, shows.
struct StampedRecord {
    uint64_t words[8];
};

uint64_t stampWord(uint64_t stamp, size_t j) { return (stamp ^ (0x9E3779B97F4A7C15ull * (j + 1))) + j; }

void stampRecord(StampedRecord& r, uint64_t stamp) noexcept {
    r.words[0] = stamp;
    for (size_t j = 1; j < 8; ++j)
        r.words[j] = stampWord(stamp, j);
}

bool wholeRecord(const StampedRecord& r) {
    for (size_t j = 1; j < 8; ++j)
        if (r.words[j] != stampWord(r.words[0], j))
            return false;
    return true;
}

using StampedRing = MpmcDropRing<StampedRecord>;

// Pushes the records stamped `base | i` on to `base | (i + length - 1)` in one of four ways: a run
// copied in from `run` (which holds at least `length`), a run written in place, single pushes
// copied in, single pushes written in place. Returns how many the pushes lost.
uint64_t pushStamped(StampedRing& ring, uint64_t way, uint64_t base, uint64_t i, uint64_t length,
                     std::vector<StampedRecord>& run) {
    uint64_t lost = 0;
    switch (way % 4) {
    case 0:
        for (uint64_t k = 0; k < length; ++k)
            stampRecord(run[k], base | (i + k));
        lost += ring.pushRunDropOldest(run.data(), length);
        break;
    case 1:
        lost += ring.emplaceRunDropOldest(
            length, [&](StampedRecord& cell, size_t k) noexcept { stampRecord(cell, base | (i + k)); });
        break;
    case 2:
        for (uint64_t k = 0; k < length; ++k) {
            StampedRecord r;
            stampRecord(r, base | (i + k));
            lost += ring.pushDropOldest(r);
        }
        break;
    default:
        for (uint64_t k = 0; k < length; ++k)
            lost += ring.emplaceDropOldest([&](StampedRecord& cell) noexcept { stampRecord(cell, base | (i + k)); });
        break;
    }
    return lost;
}

// What the consumer took from producers stamping `producer << 32 | n`, n below `perProducer`:
// torn records, records of nobody's, records twice and records out of their producer's order.
class StampTally {
public:
    StampTally(size_t producers, uint64_t perProducer)
        : m_per(perProducer), m_seen(producers * perProducer, 0), m_last(producers, 0) {}

    void note(const StampedRecord& r) {
        ++delivered;
        if (!wholeRecord(r)) {
            ++torn;
            return;
        }
        const uint64_t who = r.words[0] >> 32, n = r.words[0] & 0xFFFFFFFFu;
        if (who >= m_last.size() || n >= m_per) {
            ++strange;
            return;
        }
        char& mark = m_seen[who * m_per + n];
        twice += mark != 0;
        mark = 1;
        outOfOrder += n + 1 <= m_last[who];
        m_last[who] = n + 1;
    }

    // A ring handing out more than could be pushed has gone wrong: the consumer stops instead of
    // spinning.
    bool more() const { return delivered <= m_seen.size(); }
    // A record torn, of nobody's, twice or out of order: the ring has gone wrong.
    bool broken() const { return torn + strange + twice + outOfOrder != 0; }

    // Takes records, single pops and runs of varying length in turn, until `finished()` holds and
    // then what is left, or until the ring is seen broken.
    template <typename Finished>
    void takeUntil(StampedRing& ring, Finished&& finished) {
        std::vector<StampedRecord> out(32);
        for (uint64_t turn = 0; !finished() && !broken(); ++turn) {
            if (turn % 2 == 0) {
                while (more() && ring.tryPop(out[0]))
                    note(out[0]);
            } else {
                while (size_t n = more() ? ring.tryPopBatch(out.data(), 1 + turn % 31) : 0)
                    for (size_t k = 0; k < n; ++k)
                        note(out[k]);
            }
        }
        while (size_t n = more() ? ring.tryPopBatch(out.data(), out.size()) : 0)
            for (size_t k = 0; k < n; ++k)
                note(out[k]);
    }

    void expectSound(uint64_t lost, uint64_t pushed) const {
        EXPECT_EQ(torn, 0u);
        EXPECT_EQ(strange, 0u);
        EXPECT_EQ(twice, 0u);
        EXPECT_EQ(outOfOrder, 0u);
        EXPECT_EQ(delivered + lost, pushed);
        EXPECT_GT(delivered, 0u);
    }

    uint64_t delivered = 0, torn = 0, twice = 0, outOfOrder = 0, strange = 0;

private:
    uint64_t m_per;
    std::vector<char> m_seen;
    std::vector<uint64_t> m_last;
};

} // namespace

// Six producers let go at once push runs, copied in and written in place, of lengths from one to
// past the ring's size, between single pushes of both kinds, into a ring that is full much of the
// time and whose positions wrap over and over; the consumer mixes single pops and runs. Every
// record comes out whole, none twice, each producer's in the order it pushed them, and what came
// out plus what the pushes said they lost is what was pushed.
TEST(MpmcDropRing, ProducersPushingRunsAndSinglesDeliverWholeRecordsInTheirOrder) {
    for (const uint64_t capacity : {uint64_t(64), uint64_t(100)}) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        constexpr int kProducers = 6;
        constexpr uint64_t kPer = 30000;
        StampedRing ring(capacity);
        std::latch start(kProducers + 1);
        std::atomic<uint64_t> lost{0};
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        for (int id = 0; id < kProducers; ++id)
            threads.emplace_back([&, id] {
                const uint64_t base = uint64_t(id) << 32;
                std::vector<StampedRecord> run(2 * capacity);
                uint64_t mine = 0;
                uint64_t i = 0;
                start.arrive_and_wait();
                for (uint64_t step = 0; i < kPer; ++step) {
                    const uint64_t length = std::min<uint64_t>(kPer - i, 1 + (step * 37 + id * 11) % (capacity + 9));
                    mine += pushStamped(ring, step + id, base, i, length, run);
                    i += length;
                }
                lost += mine;
                ++done;
            });
        StampTally tally(kProducers, kPer);
        start.arrive_and_wait();
        tally.takeUntil(ring, [&] { return done.load() == kProducers; });
        for (std::thread& t : threads)
            t.join();
        tally.expectSound(lost.load(), kProducers * kPer);
    }
}

// A fresh ring's first producer owns it and claims without a compare-and-swap; three producers
// let go after it has pushed a different number of records on each of many fresh rings take the
// ring back while it goes on pushing, singles and runs of every kind, the consumer taking all the
// while. Whatever the moment, every record comes out whole, none twice, each producer's in its
// order, and what came out plus what was lost is what was pushed.
TEST(MpmcDropRing, ProducersJoiningARingItsFirstProducerOwnsTakeItBackMidFlow) {
    constexpr int kRounds = 150;
    constexpr int kJoiners = 3;
    constexpr uint64_t kOwnerPushes = 4000, kJoinerPushes = 600;
    for (int round = 0; round < kRounds; ++round) {
        const uint64_t capacity = round % 2 ? 64 : 100;
        const uint64_t joinAfter = 1 + uint64_t(round) * 13 % 700;
        SCOPED_TRACE("round " + std::to_string(round) + ", joined after " + std::to_string(joinAfter));
        StampedRing ring(capacity);
        std::latch joinersGo(1);
        std::atomic<uint64_t> lost{0};
        std::atomic<int> done{0};
        const auto produce = [&](int id, uint64_t count) {
            const uint64_t base = uint64_t(id) << 32;
            std::vector<StampedRecord> run(capacity + 9);
            uint64_t mine = 0, i = 0;
            for (uint64_t step = 0; i < count; ++step) {
                uint64_t length = std::min<uint64_t>(count - i, 1 + (step * 29 + id * 7) % (capacity + 9));
                // The owner lets the others go once it has pushed `joinAfter`, mid-run or not.
                if (id == 0 && i < joinAfter && i + length >= joinAfter)
                    length = joinAfter - i;
                mine += pushStamped(ring, step + id, base, i, length, run);
                i += length;
                if (id == 0 && i == joinAfter)
                    joinersGo.count_down();
            }
            lost += mine;
            ++done;
        };
        std::vector<std::thread> threads;
        threads.emplace_back(produce, 0, kOwnerPushes);
        for (int id = 1; id <= kJoiners; ++id)
            threads.emplace_back([&, id] {
                joinersGo.wait();
                produce(id, kJoinerPushes);
            });
        StampTally tally(kJoiners + 1, kOwnerPushes);
        tally.takeUntil(ring, [&] { return done.load() == kJoiners + 1; });
        if (tally.broken()) {
            // Producers of a ring gone wrong may spin for ever on indices that no longer agree: the
            // case says what it saw and ends the program rather than hang until the time-out.
            tally.expectSound(lost.load(), kOwnerPushes + kJoiners * kJoinerPushes);
            std::fflush(stdout);
            std::_Exit(1);
        }
        for (std::thread& t : threads)
            t.join();
        tally.expectSound(lost.load(), kOwnerPushes + kJoiners * kJoinerPushes);
        if (::testing::Test::HasFailure())
            break;
    }
}

// A shared ring that one thread goes on feeding alone gets that thread as its owner again after
// the ring's spell of positions, and the next push from another thread takes it back; each time
// the ring is owned again its next spell is twice as long, and threads taking turns within a spell
// keep it shared. Through every change of hands each element
// comes out once, in the order pushed, and a full ring still gives up one oldest per push.
TEST(MpmcDropRing, AProducerLeftAloneOwnsTheRingAgainUntilAnotherPushes) {
    for (const uint64_t spell : {uint64_t(1), uint64_t(5), uint64_t(64), MpmcDropRing<uint64_t>::kOwnAgainAfter}) {
        SCOPED_TRACE("first spell " + std::to_string(spell));
        // Room for the longest spell below between two drains.
        U64DropRing ring(65536, spell);
        if (!ring.ownedByOneProducer())
            GTEST_SKIP() << "no process-wide barrier here: every ring is shared from its start";
        std::vector<uint64_t> expected;
        uint64_t next = 0;
        const auto pushHere = [&](uint64_t count) {
            for (uint64_t i = 0; i < count; ++i, ++next) {
                EXPECT_EQ(ring.pushDropOldest(next), 0u);
                expected.push_back(next);
            }
        };
        const auto pushElsewhere = [&] {
            std::thread([&] { EXPECT_EQ(ring.pushDropOldest(next), 0u); }).join();
            expected.push_back(next++);
        };
        const auto drain = [&] {
            EXPECT_EQ(takeRunsOfRing(ring), expected);
            expected.clear();
        };
        pushHere(3);
        EXPECT_TRUE(ring.ownedByOneProducer());
        uint64_t current = spell;
        for (int handOver = 0; handOver < 3; ++handOver, current *= 2) {
            SCOPED_TRACE("hand-over " + std::to_string(handOver));
            pushElsewhere();
            EXPECT_FALSE(ring.ownedByOneProducer());
            // The push that makes this thread the last to push begins its spell; the spell's last
            // position taken, the push after it owns the ring again.
            pushHere(current);
            EXPECT_FALSE(ring.ownedByOneProducer());
            pushHere(1);
            EXPECT_TRUE(ring.ownedByOneProducer());
            drain();
        }
        // Two threads taking turns within the spell: nobody is ever left alone long enough.
        pushElsewhere();
        for (int turn = 0; turn < 40; ++turn) {
            pushHere(current / 2);
            pushElsewhere();
            EXPECT_FALSE(ring.ownedByOneProducer());
            drain();
        }
        // Owned again, a full ring gives up one oldest per push and takes a ring's worth again.
        pushHere(current + 1);
        EXPECT_TRUE(ring.ownedByOneProducer());
        drain();
        for (uint64_t i = 0; i < ring.capacity() + 7; ++i)
            EXPECT_EQ(ring.pushDropOldest(100000 + i), i < ring.capacity() ? 0u : 1u);
        EXPECT_EQ(takeEachOfRing(ring), valuesFrom(100007, ring.capacity()));
    }
}

// A producer pushing runs into a ring kept full (the consumer a little behind, so each run claims
// its free cells and then one cell an element) is left alone after a visitor's push. Made owner by
// a claim in the middle of a run, it took the ring back from itself at the run's next claim, each
// time doubling the spell it must push alone, so it stayed shared for most of its pushes. It owns
// the ring once its spell is pushed, and keeps it; every element still comes out once and in order.
TEST(MpmcDropRing, AProducerOfRunsIntoAFullRingOwnsItAgainAfterAVisitorLeft) {
    const struct {
        const char* name;
        uint64_t (*push)(U64DropRing& ring, uint64_t from, size_t count);
    } kRuns[] = {
        {"pushRunDropOldest",
         [](U64DropRing& ring, uint64_t from, size_t count) {
             std::vector<uint64_t> run(count);
             for (size_t k = 0; k < count; ++k)
                 run[k] = from + k;
             return ring.pushRunDropOldest(run.data(), count);
         }},
        {"emplaceRunDropOldest",
         [](U64DropRing& ring, uint64_t from, size_t count) {
             return ring.emplaceRunDropOldest(count, [from](uint64_t& cell, size_t k) noexcept { cell = from + k; });
         }},
    };
    for (const auto& runs : kRuns) {
        SCOPED_TRACE(runs.name);
        U64DropRing ring(16, 8);
        if (!ring.ownedByOneProducer())
            GTEST_SKIP() << "no process-wide barrier here: every ring is shared from its start";
        uint64_t next = 0, lost = runs.push(ring, next, 16);
        next += 16;
        std::thread([&] { lost += ring.pushDropOldest(next++); }).join();
        ASSERT_FALSE(ring.ownedByOneProducer());
        std::vector<uint64_t> out;
        uint64_t taken[6];
        int ownedRuns = 0;
        constexpr int kRunsPushed = 64;
        for (int r = 0; r < kRunsPushed; ++r) {
            lost += runs.push(ring, next, 8);
            next += 8;
            if (r >= kRunsPushed / 2)
                ownedRuns += ring.ownedByCallingThread();
            out.insert(out.end(), taken, taken + ring.tryPopBatch(taken, 6));
        }
        EXPECT_EQ(ownedRuns, kRunsPushed / 2) << "the producer alone stayed one of several";
        for (const uint64_t v : takeRunsOfRing(ring))
            out.push_back(v);
        EXPECT_TRUE(std::is_sorted(out.begin(), out.end()) &&
                    std::adjacent_find(out.begin(), out.end()) == out.end());
        EXPECT_EQ(out.size() + lost, next);
    }
}

// Producers coming and going: the first producer pushes all along, while three more come in waves,
// each wave a new thread pushing a burst of singles and runs, copied in and written in place, and
// then ending; between waves the first producer is left alone long enough to own the ring again
// (short spells, so the ring changes hands many times: taken back by a newcomer, by a newcomer whose
// push began while the ring was shared, owned again mid-burst). On each of many fresh rings every
// record comes out whole, none twice, each producer's in its order, and what came out plus what
// was lost is what was pushed; the first producer saw the ring its own again. A ring with room for
// everything loses nothing: no push gives its element up for a ring changing hands.
// The first waves end before the first producer pushes on, and the next ones wait until it has
// owned the ring again: how the later waves fall is the scheduler's, and on two loaded cores it may
// never leave the first producer a spell alone, so the one hand-back every round must see is the
// one after the first waves.
TEST(MpmcDropRing, ProducersComingAndGoingLeaveEveryRecordWholeOnceAndInOrder) {
    constexpr int kRounds = 60;
    constexpr int kVisitors = 3, kWaves = 12;
    constexpr uint64_t kFirstPushes = 12000, kBurst = 40;
    constexpr uint64_t kVisitorPushes = kWaves * kBurst;
    constexpr uint64_t kPushed = kFirstPushes + kVisitors * kVisitorPushes;
    // Waves spread over the first producer's pushes, each visitor at its own points.
    const auto waveAt = [](int id, uint64_t wave) {
        return (wave * kFirstPushes + uint64_t(id) * 331 * (wave + 1)) / (kWaves + 1);
    };
    // Without the process barrier every ring stays shared and is never owned again.
    const bool ringsCanBeOwned = MpmcDropRing<uint64_t>(2).ownedByOneProducer();
    for (int round = 0; round < kRounds; ++round) {
        const uint64_t capacity = round % 3 == 0 ? 64 : round % 3 == 1 ? 100 : 16384;
        const uint64_t spell = 1 + uint64_t(round) % 7;
        SCOPED_TRACE("round " + std::to_string(round) + ", first spell " + std::to_string(spell));
        StampedRing ring(capacity, spell);
        std::atomic<uint64_t> lost{0}, firstPushed{0};
        std::atomic<int> done{0}, firstWavesDone{0};
        std::atomic<bool> ownedAgain{false};
        const auto produce = [&](int id, uint64_t from, uint64_t count, uint64_t step, auto&& afterEach) {
            const uint64_t base = uint64_t(id) << 32;
            std::vector<StampedRecord> run(capacity + 9);
            uint64_t mine = 0, i = from;
            for (; i < from + count; ++step) {
                const uint64_t length = std::min<uint64_t>(from + count - i, 1 + (step * 29 + id * 7) % 13);
                mine += pushStamped(ring, step + id, base, i, length, run);
                i += length;
                afterEach(i);
            }
            lost += mine;
        };
        std::vector<std::thread> threads;
        threads.emplace_back([&] {
            bool lostTheRing = false, waitedForFirstWaves = false;
            produce(0, 0, kFirstPushes, 0, [&](uint64_t pushed) {
                // The next waves wait until the first producer has had the ring back once.
                const bool holdNextWaves = waitedForFirstWaves && !ownedAgain && pushed < kFirstPushes;
                firstPushed.store(holdNextWaves ? std::min(pushed, waveAt(1, 1) - 1) : pushed,
                                  std::memory_order_release);
                if (!waitedForFirstWaves && pushed >= waveAt(kVisitors, 0)) {
                    waitedForFirstWaves = true;
                    while (firstWavesDone.load(std::memory_order_acquire) < kVisitors)
                        std::this_thread::yield();
                }
                // The ring the first waves took back may end a visitor's own, not shared.
                const bool mine = ring.ownedByCallingThread();
                if (lostTheRing && mine)
                    ownedAgain = true;
                lostTheRing = !mine;
            });
            ++done;
        });
        for (int id = 1; id <= kVisitors; ++id)
            threads.emplace_back([&, id] {
                for (uint64_t wave = 0; wave < kWaves; ++wave) {
                    while (firstPushed.load(std::memory_order_acquire) < waveAt(id, wave))
                        std::this_thread::yield();
                    std::thread([&, id, wave] {
                        produce(id, wave * kBurst, kBurst, wave, [](uint64_t) {});
                    }).join();
                    if (wave == 0)
                        firstWavesDone.fetch_add(1, std::memory_order_release);
                }
                ++done;
            });
        StampTally tally(kVisitors + 1, kFirstPushes);
        tally.takeUntil(ring, [&] { return done.load() == kVisitors + 1; });
        if (tally.broken()) {
            // As above: producers of a broken ring may spin for ever.
            tally.expectSound(lost.load(), kPushed);
            std::fflush(stdout);
            std::_Exit(1);
        }
        for (std::thread& t : threads)
            t.join();
        tally.expectSound(lost.load(), kPushed);
        if (capacity >= kPushed)
            EXPECT_EQ(lost.load(), 0u);
        if (ringsCanBeOwned)
            EXPECT_TRUE(ownedAgain.load()) << "the first producer never found the ring its own again";
        if (::testing::Test::HasFailure())
            break;
    }
}

// A producer still writing the cell it claimed while the ring was shared holds back every position
// after it, also once another thread owns the ring again and pushes on: the owner's pushes, single
// or as a run, say nothing of a position below them that is not written yet, so the consumer's run
// pop takes nothing until that producer is done, and then everything in order.
TEST(MpmcDropRing, AnOwnerAgainLeavesACellStillBeingWrittenUnreadAndAllAfterIt) {
    struct OwnerPushes {
        const char* name;
        void (*push)(U64DropRing& ring, uint64_t from, uint64_t count);
    };
    const OwnerPushes kPushes[] = {
        {"single pushes",
         [](U64DropRing& ring, uint64_t from, uint64_t count) {
             for (uint64_t i = 0; i < count; ++i)
                 EXPECT_EQ(ring.pushDropOldest(from + i), 0u);
         }},
        {"a run push",
         [](U64DropRing& ring, uint64_t from, uint64_t count) {
             const std::vector<uint64_t> run = valuesFrom(from, count);
             EXPECT_EQ(ring.pushRunDropOldest(run.data(), run.size()), 0u);
         }},
        {"a run written in place",
         [](U64DropRing& ring, uint64_t from, uint64_t count) {
             EXPECT_EQ(ring.emplaceRunDropOldest(count, [from](uint64_t& cell, size_t k) { cell = from + k; }), 0u);
         }},
    };
    for (const OwnerPushes& pushes : kPushes) {
        SCOPED_TRACE(pushes.name);
        U64DropRing ring(64, 1);
        if (!ring.ownedByOneProducer())
            GTEST_SKIP() << "no process-wide barrier here: every ring is shared from its start";
        pushes.push(ring, 0, 3);
        EXPECT_EQ(takeRunsOfRing(ring), valuesFrom(0, 3));

        // Another thread takes the ring back and claims position 3, then waits with it unwritten.
        std::latch claimed(1), go(1);
        std::thread writer([&] {
            EXPECT_EQ(ring.emplaceDropOldest([&](uint64_t& cell) {
                claimed.count_down();
                go.wait();
                cell = 3;
            }),
                      0u);
        });
        claimed.wait();
        // Two pushes alone make this thread the owner again (a first spell of one position).
        EXPECT_EQ(ring.pushDropOldest(4), 0u);
        EXPECT_EQ(ring.pushDropOldest(5), 0u);
        EXPECT_TRUE(ring.ownedByOneProducer());
        pushes.push(ring, 6, 10);
        uint64_t run[64];
        EXPECT_EQ(ring.tryPopBatch(run, 64), 0u);
        pushes.push(ring, 16, 4);
        EXPECT_EQ(ring.tryPopBatch(run, 64), 0u);

        go.count_down();
        writer.join();
        EXPECT_EQ(takeRunsOfRing(ring), valuesFrom(3, 17));
        // And on from there as usual.
        pushes.push(ring, 20, 40);
        EXPECT_EQ(takeRunsOfRing(ring), valuesFrom(20, 40));
    }
}

// On a shared ring a run pop finds how far the cells are written by their words alone: it takes
// every element before a cell still being written and none from there on, wherever that cell
// stands in the run (each place in a stretch, the first cell after the slots' end) and whatever is
// written after it; once the cell is written the rest comes out in order.
TEST(MpmcDropRing, ARunPopOnASharedRingStopsAtTheFirstCellStillBeingWritten) {
    constexpr uint64_t kCapacity = 16, kAfter = 3;
    for (const uint64_t lead : {uint64_t(0), uint64_t(5), uint64_t(12)}) {
        for (uint64_t before = 0; before <= 11; ++before) {
            SCOPED_TRACE("run from cell " + std::to_string(lead) + ", " + std::to_string(before) +
                         " written before the cell being written");
            U64DropRing ring(kCapacity);
            const uint64_t used = sharedByTwoThreads(ring);
            // Moves the read position to cell `lead`.
            for (uint64_t i = used; i < kCapacity + lead; ++i)
                ring.pushDropOldest(i);
            takeRunsOfRing(ring);
            for (uint64_t i = 0; i < before; ++i)
                ASSERT_EQ(ring.pushDropOldest(100 + i), 0u);
            std::latch claimed(1), go(1);
            std::thread writer([&] {
                EXPECT_EQ(ring.emplaceDropOldest([&](uint64_t& cell) noexcept {
                    claimed.count_down();
                    go.wait();
                    cell = 100 + before;
                }),
                          0u);
            });
            claimed.wait();
            for (uint64_t i = 1; i <= kAfter; ++i)
                ASSERT_EQ(ring.pushDropOldest(100 + before + i), 0u);
            uint64_t run[kCapacity];
            const size_t n = ring.tryPopBatch(run, kCapacity);
            EXPECT_EQ(std::vector<uint64_t>(run, run + n), valuesFrom(100, before));
            go.count_down();
            writer.join();
            EXPECT_EQ(takeRunsOfRing(ring), valuesFrom(100 + n, before + 1 + kAfter - n));
        }
    }
}

// Two producers on a small ring whose every spell is one push, so the ring changes hands between
// them all the time: taken back by a shared push, owned again after a push alone, taken back
// again, often while the other is in the middle of a push of its own, or preempted between
// looking at the owner and marking itself busy. Neither producer ever stops making progress, no
// position is claimed by both (a record lost, torn or twice), each producer's records come out in
// its order, and what came out plus what the pushes lost is what was pushed. A ring that stalls
// its producers fails the case after a while without progress rather than hanging it.
TEST(MpmcDropRing, TwoProducersHandingTheRingBackAndForthNeverStallNorShareAPosition) {
    constexpr int kRounds = 40, kProducers = 2;
    constexpr uint64_t kPerProducer = 20000;
    constexpr auto kStalledAfter = std::chrono::seconds(20);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        StampedRing ring(8, 1);
        std::atomic<uint64_t> lost{0}, progress{0};
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        for (int id = 0; id < kProducers; ++id)
            threads.emplace_back([&, id] {
                const uint64_t base = uint64_t(id) << 32;
                std::vector<StampedRecord> run(16);
                uint64_t mine = 0, step = uint64_t(round) + uint64_t(id);
                for (uint64_t i = 0; i < kPerProducer; ++step) {
                    const uint64_t length = std::min<uint64_t>(kPerProducer - i, 1 + step % 3);
                    mine += pushStamped(ring, step, base, i, length, run);
                    i += length;
                    progress.fetch_add(1, std::memory_order_relaxed);
                }
                lost += mine;
                ++done;
            });
        StampTally tally(kProducers, kPerProducer);
        uint64_t lastProgress = 0;
        auto lastMoved = std::chrono::steady_clock::now();
        bool stalled = false;
        tally.takeUntil(ring, [&] {
            if (done.load() == kProducers)
                return true;
            const uint64_t now = progress.load(std::memory_order_relaxed);
            const auto at = std::chrono::steady_clock::now();
            if (now != lastProgress) {
                lastProgress = now;
                lastMoved = at;
            } else if (at - lastMoved > kStalledAfter) {
                stalled = true;
            }
            return stalled;
        });
        if (stalled || tally.broken()) {
            // Producers of a stalled or broken ring may spin for ever: the case cannot join them.
            ADD_FAILURE() << (stalled ? "the producers made no progress for 20 s" : "the ring handed out a bad record")
                          << " (owned by one producer: " << ring.ownedByOneProducer() << ")";
            tally.expectSound(lost.load(), kProducers * kPerProducer);
            std::fflush(stdout);
            std::_Exit(1);
        }
        for (std::thread& t : threads)
            t.join();
        tally.expectSound(lost.load(), kProducers * kPerProducer);
        if (::testing::Test::HasFailure())
            break;
    }
}

// A push written in place whose filling pushes into a second ring the thread owns, while another
// thread takes that second ring back each time the filling thread has made it its own again (a
// first spell of one position, on many fresh rings). A taker waits for a push of the owner's into
// the ring it takes, never for one into another ring: the filling thread's push into the second
// ring, which waits for that ring to be in one hand or shared, would otherwise wait for a taker
// that waits for it. Neither thread stops making progress, and each ring gives out, or says it
// lost, every element pushed into it.
TEST(MpmcDropRing, APushWrittenInPlaceThatPushesIntoAnotherRingNeverStallsItsTakers) {
    constexpr int kRounds = 40;
    constexpr uint64_t kOuterPushes = 2000;
    constexpr auto kStalledAfter = std::chrono::seconds(20);
    uint64_t takenBack = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        U64DropRing outer(64), inner(64, 1);
        if (!outer.ownedByOneProducer())
            GTEST_SKIP() << "no process-wide barrier here: every ring is shared from its start";
        std::atomic<uint64_t> progress{0}, takerPushed{0}, fillerPushed{0}, innerLost{0}, outerLost{0};
        std::atomic<bool> filled{false};
        std::thread filler([&] {
            // Pushes into the inner ring counted as made: an outer push that gives its own element up
            // never fills it.
            uint64_t lost = 0, nestedLost = 0, nested = 0;
            for (uint64_t i = 0; i < kOuterPushes; ++i) {
                lost += outer.emplaceDropOldest([&](uint64_t& cell) noexcept {
                    // Gives the other thread a turn inside the push, so that its take-back of the
                    // inner ring often begins while this thread is filling a cell of the outer one.
                    std::this_thread::yield();
                    nestedLost += inner.pushDropOldest(i);
                    ++nested;
                    cell = i;
                });
                progress.fetch_add(1, std::memory_order_relaxed);
            }
            outerLost = lost;
            innerLost += nestedLost;
            fillerPushed = nested;
            filled = true;
        });
        std::thread taker([&] {
            uint64_t lost = 0, pushed = 0;
            while (!filled.load()) {
                if (!inner.ownedByOneProducer()) {
                    std::this_thread::yield();
                    continue;
                }
                lost += inner.pushDropOldest(uint64_t(1) << 40);
                ++pushed;
                progress.fetch_add(1, std::memory_order_relaxed);
            }
            innerLost += lost;
            takerPushed = pushed;
        });
        uint64_t outerTaken = 0, innerTaken = 0, lastProgress = 0;
        auto lastMoved = std::chrono::steady_clock::now();
        uint64_t out[64];
        while (!filled.load()) {
            outerTaken += outer.tryPopBatch(out, 64);
            innerTaken += inner.tryPopBatch(out, 64);
            const uint64_t now = progress.load(std::memory_order_relaxed);
            const auto at = std::chrono::steady_clock::now();
            if (now != lastProgress) {
                lastProgress = now;
                lastMoved = at;
            } else if (at - lastMoved > kStalledAfter) {
                // The producers wait on each other for ever: the case cannot join them.
                ADD_FAILURE() << "the producers made no progress for 20 s, " << now << " pushes in";
                std::fflush(stdout);
                std::_Exit(1);
            }
        }
        filler.join();
        taker.join();
        while (size_t n = outer.tryPopBatch(out, 64))
            outerTaken += n;
        while (size_t n = inner.tryPopBatch(out, 64))
            innerTaken += n;
        EXPECT_EQ(outerTaken + outerLost.load(), kOuterPushes);
        EXPECT_EQ(innerTaken + innerLost.load(), fillerPushed.load() + takerPushed.load());
        takenBack += takerPushed.load();
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_GT(takenBack, 0u) << "the other thread never found the inner ring owned";
}
