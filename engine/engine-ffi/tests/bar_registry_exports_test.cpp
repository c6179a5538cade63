// Bar registry exports: ingest, recent and decimated reads, caps and the release path.
#include "quorvane/engine/bar_registry.h"
#include "quorvane_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace bars = quorvane_engine_core::bars;

namespace {

std::vector<QuorvaneBar> series(std::size_t n) {
    std::vector<QuorvaneBar> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i);
        v[i] = QuorvaneBar{
            static_cast<std::int64_t>(1000 + i), 100 + x, 110 + x + (i % 3), 90 - x, 101 + x, 1 + x, 0.5 * x, 0.25 * x};
    }
    return v;
}

std::uint64_t seed_of(const std::string& key) { return bars::fnv1a64(key.data(), key.size()); }

std::vector<QuorvaneBar> take(QuorvaneBar* p, std::size_t n) {
    std::vector<QuorvaneBar> v(p, p + n);
    quorvane_free_bars(p, n);
    return v;
}

std::vector<QuorvaneBar> recent(std::size_t count, std::uint64_t seed) {
    QuorvaneBar* p = reinterpret_cast<QuorvaneBar*>(1);
    std::size_t n = 99;
    EXPECT_EQ(quorvane_get_recent_bars(count, seed, &p, &n), QUORVANE_OK);
    if (n == 0)
        EXPECT_EQ(p, nullptr);
    return take(p, n);
}

std::vector<QuorvaneBar> decimated(std::size_t target, std::uint64_t seed) {
    QuorvaneBar* p = reinterpret_cast<QuorvaneBar*>(1);
    std::size_t n = 99;
    EXPECT_EQ(quorvane_get_decimated_bars(target, seed, &p, &n), QUORVANE_OK);
    if (n == 0)
        EXPECT_EQ(p, nullptr);
    return take(p, n);
}

TEST(BarRegistry, IngestReplacesTheWholeSeries) {
    const auto seed = seed_of("replace-test");
    auto three = series(3);
    ASSERT_EQ(quorvane_ingest_bars(seed, three.data(), 3), QUORVANE_OK);
    auto two = series(2);
    two[0].time = 42;
    ASSERT_EQ(quorvane_ingest_bars(seed, two.data(), 2), QUORVANE_OK);
    const auto got = recent(10, seed);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].time, 42);

    ASSERT_EQ(quorvane_ingest_bars(seed, nullptr, 0), QUORVANE_OK);
    EXPECT_TRUE(recent(10, seed).empty());
    EXPECT_TRUE(decimated(10, seed).empty());
}

TEST(BarRegistry, SeedZeroIsRefusedAndStoresNothing) {
    auto b = series(1);
    EXPECT_EQ(quorvane_ingest_bars(0, b.data(), 1), QUORVANE_INVALID_ARGUMENT);
    EXPECT_STREQ(quorvane_last_error_message(), "quorvane_ingest_bars: seed 0 is reserved");
    EXPECT_TRUE(recent(5, 0).empty());
}

TEST(BarRegistry, RecentBarsAreTheTailOldestFirst) {
    const auto seed = seed_of("recent-test");
    auto s = series(5);
    quorvane_ingest_bars(seed, s.data(), s.size());
    const auto def = recent(0, seed); // 0 means 2
    ASSERT_EQ(def.size(), 2u);
    EXPECT_EQ(def[0].time, s[3].time);
    EXPECT_EQ(def[1].time, s[4].time);
    EXPECT_EQ(recent(100, seed).size(), 5u);
    EXPECT_TRUE(recent(3, seed_of("unknown-seed")).empty());
}

TEST(BarRegistry, CapsAndNullOutPointers) {
    const auto seed = seed_of("cap-test");
    auto s = series(500);
    quorvane_ingest_bars(seed, s.data(), s.size());
    QuorvaneBar* p = nullptr;
    std::size_t n = 0;
    EXPECT_EQ(quorvane_get_decimated_bars(65536, seed, &p, &n), QUORVANE_OK);
    quorvane_free_bars(p, n);
    EXPECT_EQ(quorvane_get_decimated_bars(65537, seed, &p, &n), QUORVANE_INVALID_ARGUMENT);
    EXPECT_STREQ(quorvane_last_error_message(), "quorvane_get_decimated_bars: requested 65537 bars > 65536 cap");
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(quorvane_get_recent_bars(65537, seed, &p, &n), QUORVANE_INVALID_ARGUMENT);
    EXPECT_STREQ(quorvane_last_error_message(), "quorvane_get_recent_bars: requested 65537 bars > 65536 cap");
    EXPECT_EQ(quorvane_get_decimated_bars(10, seed, nullptr, &n), QUORVANE_NULL_POINTER);
    EXPECT_STREQ(quorvane_last_error_message(), "quorvane_get_decimated_bars: null out-pointer");
    EXPECT_EQ(decimated(0, seed).size(), 120u); // 0 means 120
}

struct DecimationCase {
    std::size_t n, target;
    std::vector<std::pair<std::size_t, std::size_t>> buckets; // [first, last] per output bar
};

class Decimation : public ::testing::TestWithParam<DecimationCase> {};

TEST_P(Decimation, BucketsFollowTheIntegerSplit) {
    const auto& c = GetParam();
    const auto s = series(c.n);
    const auto seed = seed_of("decimate-" + std::to_string(c.n) + "-" + std::to_string(c.target));
    quorvane_ingest_bars(seed, s.data(), s.size());
    const auto out = decimated(c.target, seed);
    ASSERT_EQ(out.size(), c.buckets.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto [a, z] = c.buckets[i];
        double hi = s[a].high, lo = s[a].low, vol = 0, bv = 0, sv = 0;
        for (std::size_t k = a; k <= z; ++k) {
            hi = std::max(hi, s[k].high);
            lo = std::min(lo, s[k].low);
            vol += s[k].volume;
            bv += s[k].buy_volume;
            sv += s[k].sell_volume;
        }
        EXPECT_EQ(out[i].time, s[a].time) << i;
        EXPECT_EQ(out[i].open, s[a].open);
        EXPECT_EQ(out[i].close, s[z].close);
        EXPECT_EQ(out[i].high, hi);
        EXPECT_EQ(out[i].low, lo);
        EXPECT_DOUBLE_EQ(out[i].volume, vol);
        EXPECT_DOUBLE_EQ(out[i].buy_volume, bv);
        EXPECT_DOUBLE_EQ(out[i].sell_volume, sv);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Decimation,
                         ::testing::Values(DecimationCase{10, 3, {{0, 2}, {3, 5}, {6, 9}}},
                                           DecimationCase{5, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 4}}},
                                           DecimationCase{4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
                                           DecimationCase{4, 9, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
                                           DecimationCase{7, 1, {{0, 6}}}, DecimationCase{7, 2, {{0, 2}, {3, 6}}}));

TEST(BarRegistry, NanHighInALaterBarIsSkippedButStaysInTheFirst) {
    auto s = series(4);
    s[1].high = std::nan("");
    s[2].high = std::nan("");
    s[2].low = std::nan("");
    const auto seed = seed_of("nan-test");
    quorvane_ingest_bars(seed, s.data(), s.size());
    const auto out = decimated(2, seed); // buckets 0-1 and 2-3
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].high, s[0].high);
    EXPECT_TRUE(std::isnan(out[1].high));
    EXPECT_TRUE(std::isnan(out[1].low));
}

TEST(BarRegistry, ReadersSeeWholeSeriesWhileAWriterReplacesThem) {
    const auto seed = seed_of("race-test");
    auto a = series(100), b = series(300);
    quorvane_ingest_bars(seed, a.data(), a.size());
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) {
            auto& s = (i % 2) ? a : b;
            quorvane_ingest_bars(seed, s.data(), s.size());
        }
        stop = true;
    });
    while (!stop) {
        const auto got = recent(65536, seed);
        ASSERT_TRUE(got.size() == 100 || got.size() == 300);
    }
    writer.join();
}

} // namespace
