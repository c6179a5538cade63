// Bar cache: one engine query per key within the maximum age, separate keys, the last
// known bars when the engine fails, and the real engine behind `get`.
#include "data/BarCache.h"
#include "engine_bridge/EngineHandle.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace quorvane;

namespace {

constexpr int64_t kMs = 1'000'000;

std::vector<QuorvaneBar> barsEndingAt(int64_t time, int n = 3) {
    std::vector<QuorvaneBar> out;
    for (int i = 0; i < n; ++i)
        out.push_back(QuorvaneBar{time - (n - 1 - i) * 60, 1, 2, 0.5, 1.5, 10, 0, 0});
    return out;
}

class BarCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        cache().clearForTest();
        cache().setClockForTest([this] { return now; });
    }
    void TearDown() override {
        cache().setClockForTest({});
        cache().clearForTest();
    }
    static BarCache& cache() { return BarCache::instance(); }
    BarCache::Query counting(int64_t time) {
        return [this, time] {
            ++queries;
            return barsEndingAt(time);
        };
    }

    int64_t now = 5'000 * kMs;
    int queries = 0;
};

} // namespace

TEST_F(BarCacheTest, OneQueryPerKeyWithinTheMaximumAge) {
    EXPECT_EQ(cache().getWith(counting(100), 100, 42, 2000).back().time, 100);
    now += 1000 * kMs;
    EXPECT_EQ(cache().getWith(counting(200), 100, 42, 2000).back().time, 100);
    EXPECT_EQ(queries, 1);
    now += 2000 * kMs; // 3 s after the first fetch
    EXPECT_EQ(cache().getWith(counting(300), 100, 42, 2000).back().time, 300);
    EXPECT_EQ(queries, 2);
    EXPECT_EQ(cache().getWith(counting(400), 200, 42, 2000).back().time, 400); // another count: another key
    EXPECT_EQ(cache().getWith(counting(500), 100, 43, 2000).back().time, 500); // another symbol
    EXPECT_EQ(queries, 4);
}

TEST_F(BarCacheTest, MaximumAgeZeroMeansTheSameMillisecond) {
    cache().getWith(counting(1), 100, 7, 0);
    now += kMs / 2;
    cache().getWith(counting(2), 100, 7, 0);
    EXPECT_EQ(queries, 1);
    now += kMs;
    EXPECT_EQ(cache().getWith(counting(3), 100, 7, 0).back().time, 3);
    EXPECT_EQ(queries, 2);
}

TEST_F(BarCacheTest, FailingEngineAnswersWithTheLastKnownBars) {
    const BarCache::Query failing = []() -> std::vector<QuorvaneBar> { throw std::runtime_error("engine down"); };
    EXPECT_TRUE(cache().getWith(failing, 100, 9, 2000).empty());
    cache().getWith(counting(77), 100, 9, 2000);
    now += 60'000 * kMs;
    const auto old = cache().getWith(failing, 100, 9, 2000);
    ASSERT_EQ(old.size(), 3u);
    EXPECT_EQ(old.back().time, 77);
    EXPECT_EQ(cache().getWith(failing, 100, 9, 2000).back().time, 77); // the entry is not changed
}

// A panel led through a week's symbols: each symbol leaves a key, and the cache keeps the keys
// read last up to its capacity. The symbol on screen, read again and again, keeps its last known
// bars for an engine failure however many symbols came after it.
TEST_F(BarCacheTest, HoldsTheKeysReadLastUpToItsCapacity) {
    const BarCache::Query failing = []() -> std::vector<QuorvaneBar> { throw std::runtime_error("engine down"); };
    constexpr uint64_t kOnScreen = 1;
    cache().getWith(counting(11), 250, kOnScreen, 2000);
    for (uint64_t symbol = 100; symbol < 100 + 4 * BarCache::kCapacity; ++symbol) {
        cache().getWith(counting(int64_t(symbol)), 250, symbol, 2000);
        cache().getWith(counting(12), 250, kOnScreen, 2000);
        ASSERT_LE(cache().heldKeys(), BarCache::kCapacity) << "after symbol " << symbol;
    }
    now += 60'000 * kMs;
    EXPECT_EQ(cache().getWith(failing, 250, kOnScreen, 2000).back().time, 11);
    const uint64_t last = 100 + 4 * BarCache::kCapacity - 1;
    EXPECT_EQ(cache().getWith(failing, 250, last, 2000).back().time, int64_t(last));
    EXPECT_TRUE(cache().getWith(failing, 250, 100, 2000).empty()) << "the first symbol left long ago";
}

TEST_F(BarCacheTest, AStoredCopyAfterAnEngineFailureIsReportedStaleWithItsAge) {
    const BarCache::Query failing = []() -> std::vector<QuorvaneBar> { throw std::runtime_error("engine down"); };
    BarCache::Served served{true, 99};
    EXPECT_TRUE(cache().getWith(failing, 100, 11, 2000, &served).empty());
    EXPECT_FALSE(served.stale); // nothing stored: nothing stale to show
    cache().getWith(counting(5), 100, 11, 2000, &served);
    EXPECT_FALSE(served.stale);
    now += 1500 * kMs;
    cache().getWith(counting(6), 100, 11, 2000, &served); // a hit is fresh
    EXPECT_FALSE(served.stale);
    now += 43'000 * kMs;
    const auto old = cache().getWith(failing, 100, 11, 2000, &served);
    ASSERT_EQ(old.size(), 3u);
    EXPECT_TRUE(served.stale);
    EXPECT_EQ(served.ageMs, 44'500);
    cache().getWith(counting(7), 100, 11, 2000, &served); // the engine is back
    EXPECT_FALSE(served.stale);
    EXPECT_EQ(served.ageMs, 0);
}

TEST_F(BarCacheTest, RealEngineBehindGet) {
    EXPECT_TRUE(cache().get(nullptr, 100, 1, 2000).empty());
    EngineHandle engine;
    const uint64_t id = EngineHandle::seedForKey(QStringLiteral("BARCACHE-TEST"));
    engine.ingestBars(id, barsEndingAt(1'700'000'000, 5));
    const auto first = cache().get(&engine, 100, id, 2000);
    ASSERT_FALSE(first.empty());
    engine.ingestBars(id, barsEndingAt(1'700'000'600, 5));
    EXPECT_EQ(cache().get(&engine, 100, id, 2000).back().time, first.back().time); // cached
    now += 3000 * kMs;
    EXPECT_GT(cache().get(&engine, 100, id, 2000).back().time, first.back().time);
}

// The newest bars as held and the history thinned to the same count are different answers:
// each is cached under its own key, so a reader of days is never handed a thinned copy (nor
// the reverse) that another window fetched a moment before. Six bars a minute apart read as
// three: thinned, pairs merge under the first one's time; newest, the last three as they are.
TEST_F(BarCacheTest, NewestBarsAndThinnedBarsAreCachedApart) {
    EXPECT_TRUE(cache().getRecent(nullptr, 3, 1, 2000).empty());
    EngineHandle engine;
    const uint64_t id = EngineHandle::seedForKey(QStringLiteral("BARCACHE-RECENT"));
    engine.ingestBars(id, barsEndingAt(1'700'000'000, 6));
    const auto thinned = cache().get(&engine, 3, id, 2000);
    const auto newest = cache().getRecent(&engine, 3, id, 2000);
    ASSERT_EQ(thinned.size(), 3u);
    ASSERT_EQ(newest.size(), 3u);
    EXPECT_EQ(thinned.back().time, 1'700'000'000 - 60);
    EXPECT_EQ(thinned.back().volume, 20);
    EXPECT_EQ(newest.front().time, 1'700'000'000 - 120);
    EXPECT_EQ(newest.back().time, 1'700'000'000);
    EXPECT_EQ(newest.back().volume, 10);
    // Within the maximum age each answer comes from its own entry.
    EXPECT_EQ(cache().get(&engine, 3, id, 2000).back().time, 1'700'000'000 - 60);
    EXPECT_EQ(cache().getRecent(&engine, 3, id, 2000).back().time, 1'700'000'000);
    engine.ingestBars(id, {});
}
