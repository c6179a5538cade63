// The several-producer drop ring beyond the cases beside the other rings: the exact count of what
// a full ring gives up for capacities that do and do not take the mask, and free-running
// producers against a consumer that mixes single pops and runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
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

std::vector<uint64_t> takeEachOfRing(U64DropRing& ring) {
    std::vector<uint64_t> out;
    uint64_t v = 0;
    while (ring.tryPop(v))
        out.push_back(v);
    return out;
}

std::vector<uint64_t> takeRunsOfRing(U64DropRing& ring) {
    std::vector<uint64_t> out;
    uint64_t run[5];
    while (size_t n = ring.tryPopBatch(run, 5))
        out.insert(out.end(), run, run + n);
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
