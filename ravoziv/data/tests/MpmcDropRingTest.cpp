// The several-producer drop ring beyond the cases beside the other rings: the exact count of what
// a full ring gives up for capacities that do and do not take the mask, and free-running
// producers against a consumer that mixes single pops and runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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

} // namespace

// Overfilled with no consumer, the ring gives up exactly one oldest element per push past its
// capacity, and the newest capacity's worth comes out in order; afterwards it takes a full
// ring's worth again without a loss.
TEST(MpmcDropRing, AFullRingGivesUpExactlyOneOldestPerPush) {
    for (const uint64_t capacity : {2ull, 16ull, 64ull, 100ull, 1000ull}) {
        for (const DropRingTaker& take : kDropRingTakers) {
            U64DropRing ring(capacity);
            const uint64_t pushes = 3 * capacity + 5;
            uint64_t lost = 0;
            for (uint64_t i = 0; i < pushes; ++i) {
                const uint64_t n = ring.pushDropOldest(i);
                EXPECT_EQ(n, i < capacity ? 0u : 1u) << capacity << " " << take.name << " push " << i;
                lost += n;
            }
            EXPECT_EQ(lost, pushes - capacity) << capacity << " " << take.name;
            EXPECT_EQ(take.takeAll(ring), valuesFrom(pushes - capacity, capacity)) << capacity << " " << take.name;
            for (uint64_t i = 0; i < capacity; ++i)
                EXPECT_EQ(ring.pushDropOldest(10000 + i), 0u) << capacity << " " << take.name;
            EXPECT_EQ(take.takeAll(ring), valuesFrom(10000, capacity)) << capacity << " " << take.name;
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
    for (const uint64_t capacity : {uint64_t(2), uint64_t(16), uint64_t(64), uint64_t(100)}) {
        for (const RunPusher& pusher : kRunPushers) {
            for (const uint64_t queued : {uint64_t(0), capacity / 2, capacity}) {
                for (const uint64_t length :
                     {uint64_t(1), uint64_t(3), capacity - 1, capacity, capacity + 5, 2 * capacity + 3}) {
                    SCOPED_TRACE(std::string(pusher.name) + ", capacity " + std::to_string(capacity) + ", " +
                                 std::to_string(queued) + " queued, run of " + std::to_string(length));
                    U64DropRing ring(capacity), twin(capacity);
                    // Moves the positions to just before the end of the slots, so the run wraps.
                    uint64_t next = 1;
                    for (uint64_t i = 0; i + 1 < capacity; ++i, ++next) {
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

} // namespace

// Six producers let go at once push runs, copied in and written in place, of lengths from one to
// past the ring's size, between single pushes of both kinds, into a ring that is full much of the
// time and whose positions wrap over and over; the consumer mixes single pops and runs. Every
// record comes out whole, none twice, each producer's in the order it pushed them, and what came
// out plus what the pushes said they lost is what was pushed.
TEST(MpmcDropRing, ProducersPushingRunsAndSinglesDeliverWholeRecordsInTheirOrder) {
    for (const uint64_t capacity : {uint64_t(64), uint64_t(100)}) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        using Ring = MpmcDropRing<StampedRecord>;
        constexpr int kProducers = 6;
        constexpr uint64_t kPer = 30000;
        Ring ring(capacity);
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
                    switch ((step + id) % 4) {
                    case 0:
                        for (uint64_t k = 0; k < length; ++k)
                            stampRecord(run[k], base | (i + k));
                        mine += ring.pushRunDropOldest(run.data(), length);
                        break;
                    case 1:
                        mine += ring.emplaceRunDropOldest(
                            length, [&](StampedRecord& cell, size_t k) noexcept { stampRecord(cell, base | (i + k)); });
                        break;
                    case 2:
                        for (uint64_t k = 0; k < length; ++k) {
                            StampedRecord r;
                            stampRecord(r, base | (i + k));
                            mine += ring.pushDropOldest(r);
                        }
                        break;
                    default:
                        for (uint64_t k = 0; k < length; ++k)
                            mine += ring.emplaceDropOldest(
                                [&](StampedRecord& cell) noexcept { stampRecord(cell, base | (i + k)); });
                        break;
                    }
                    i += length;
                }
                lost += mine;
                ++done;
            });
        std::vector<char> seen(size_t(kProducers) * kPer, 0);
        uint64_t last[kProducers] = {};
        uint64_t delivered = 0, torn = 0, twice = 0, outOfOrder = 0, strange = 0;
        const auto note = [&](const StampedRecord& r) {
            ++delivered;
            if (!wholeRecord(r)) {
                ++torn;
                return;
            }
            const uint64_t who = r.words[0] >> 32, n = r.words[0] & 0xFFFFFFFFu;
            if (who >= kProducers || n >= kPer) {
                ++strange;
                return;
            }
            char& mark = seen[who * kPer + n];
            twice += mark != 0;
            mark = 1;
            outOfOrder += n + 1 <= last[who];
            last[who] = n + 1;
        };
        // A ring handing out more than was pushed has gone wrong: the case fails instead of spinning.
        const auto more = [&] { return delivered <= kProducers * kPer; };
        std::vector<StampedRecord> out(32);
        start.arrive_and_wait();
        for (uint64_t turn = 0; done.load() < kProducers; ++turn) {
            if (turn % 2 == 0) {
                while (more() && ring.tryPop(out[0]))
                    note(out[0]);
            } else {
                while (size_t n = more() ? ring.tryPopBatch(out.data(), 1 + turn % 31) : 0)
                    for (size_t k = 0; k < n; ++k)
                        note(out[k]);
            }
        }
        for (std::thread& t : threads)
            t.join();
        while (size_t n = more() ? ring.tryPopBatch(out.data(), out.size()) : 0)
            for (size_t k = 0; k < n; ++k)
                note(out[k]);
        EXPECT_EQ(torn, 0u);
        EXPECT_EQ(strange, 0u);
        EXPECT_EQ(twice, 0u);
        EXPECT_EQ(outOfOrder, 0u);
        EXPECT_EQ(delivered + lost.load(), kProducers * kPer);
        EXPECT_GT(delivered, 0u);
    }
}
