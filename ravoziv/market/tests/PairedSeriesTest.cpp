// The alignment of two series: which sample a key keeps, the counters, empty sides, the day
// grid's floor below the epoch, and the tail.
#include "market/PairedSeries.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvane;

namespace {

// Runs small hand-made series through pairByTime and compares the joined times, both value columns
// and the counters, then cuts a long join with tailOf. Times are seconds, and the day grid treats
// all samples of one 86400-second day as one key.
constexpr std::int64_t kDay = 86400;

// One sample a day at 01:00, both ends included. The value is base plus the day number, so a
// joined value tells which day it came from: (5, 12, 200) gives eight samples, 205 to 212.
std::vector<TimedValue> daysFromTo(int first, int last, double base) {
    std::vector<TimedValue> out;
    for (int d = first; d <= last; ++d)
        out.push_back({d * kDay + 3600, base + d});
    return out;
}

} // namespace

TEST(PairedSeries, JoinTable) {
    struct Case {
        const char* name;
        std::vector<TimedValue> a;
        std::vector<TimedValue> b;
        JoinGrid grid;
        // A pair carries A's time, not B's and not the start of the day.
        std::vector<std::int64_t> times;
        std::vector<double> valuesA;
        std::vector<double> valuesB;
        // Against a non-empty other side this counts distinct keys: the exact-grid row has four
        // samples in A, two of them at 60, and expects 3. Against an empty side raw samples count,
        // so 1, 1 and 5 also give 3.
        int unmatchedA;
        int unmatchedB;
    };
    const Case cases[] = {
        {"A empty: B's raw samples count, duplicates included",
         {},
         {{0, 1}, {100, 2}, {kDay, 3}, {2 * kDay, 4}, {3 * kDay, 5}},
         JoinGrid::Day, {}, {}, {}, 0, 5},
        {"B empty", {{1, 1}, {1, 2}, {5, 3}}, {}, JoinGrid::Exact, {}, {}, {}, 3, 0},
        {"A's last sample of a day in input order wins, with its own time",
         {{10 * 3600, 1}, {9 * 3600, 2}},
         {{12 * 3600, 9}},
         JoinGrid::Day, {9 * 3600}, {2}, {9}, 0, 0},
        {"B's last sample of a day wins", {{3600, 1}}, {{100, 5}, {200, 7}}, JoinGrid::Day, {3600}, {1}, {7}, 0, 0},
        {"newest first comes out oldest first",
         {{2 * kDay, 3}, {kDay, 2}, {0, 1}},
         {{2 * kDay + 5, 30}, {kDay + 5, 20}, {5, 10}},
         JoinGrid::Day, {0, kDay, 2 * kDay}, {1, 2, 3}, {10, 20, 30}, 0, 0},
        {"-1 s is day -1, 0 s is day 0", {{-1, 1}, {0, 2}}, {{-kDay, 10}}, JoinGrid::Day, {-1}, {1}, {10}, 1, 0},
        {"exact grid: whole minutes never meet half minutes",
         {{0, 1}, {60, 2}, {60, 3}, {120, 4}},
         {{30, 1}, {90, 2}},
         JoinGrid::Exact, {}, {}, {}, 3, 2},
        {"a grid value other than Day joins exactly", {{10, 1}}, {{10, 2}}, JoinGrid(7), {10}, {1}, {2}, 0, 0},
        // Times in milliseconds are not converted: a "day" of ms is 86.4 s, so callers convert.
        {"ms times on the day grid are 86.4 s days",
         {{86400 * 1000 + 1, 1}},
         {{86400 * 1000 + 86400, 2}},
         JoinGrid::Day, {}, {}, {}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PairedSeries p = pairByTime(c.a, c.b, c.grid);
        EXPECT_EQ(p.times, c.times);
        EXPECT_EQ(p.valuesA, c.valuesA);
        EXPECT_EQ(p.valuesB, c.valuesB);
        EXPECT_EQ(p.unmatchedA, c.unmatchedA);
        EXPECT_EQ(p.unmatchedB, c.unmatchedB);
        EXPECT_EQ(p.matched, p.times.size());
    }
}

TEST(PairedSeries, OverlappingDaysCountDistinctKeys) {
    // Days 5 to 10 are on both sides, six pairs; A alone has days 1 to 4 and B alone 11 and 12.
    const PairedSeries p = pairByTime(daysFromTo(1, 10, 100), daysFromTo(5, 12, 200), JoinGrid::Day);
    EXPECT_EQ(p.matched, 6u);
    EXPECT_EQ(p.unmatchedA, 4);
    EXPECT_EQ(p.unmatchedB, 2);
    // Has to stop the test on failure, since front() and back() on an empty vector are undefined.
    ASSERT_EQ(p.times.size(), 6u);
    EXPECT_EQ(p.times.front(), 5 * kDay + 3600);
    EXPECT_DOUBLE_EQ(p.valuesA.front(), 105);
    EXPECT_DOUBLE_EQ(p.valuesB.back(), 210);
    EXPECT_TRUE(std::is_sorted(p.times.begin(), p.times.end()));
}

TEST(PairedSeries, TailKeepsTheLastPairsAndTheCounters) {
    // A covers days 0 to 309 and B 10 to 400, so days 10 to 309 pair up. With base 0, A's value is
    // the day number itself.
    const PairedSeries whole = pairByTime(daysFromTo(0, 309, 0), daysFromTo(10, 400, 1000), JoinGrid::Day);
    ASSERT_EQ(whole.times.size(), 300u);
    const struct {
        std::size_t n;
        std::size_t length;
        // The last 100 of days 10 to 309 start at day 210. A length of 0 means no cut, and one
        // beyond the series returns all of it.
        double firstA;
    } cases[] = {{0, 300, 10}, {300, 300, 10}, {1000, 300, 10}, {100, 100, 210}, {1, 1, 309}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        const PairedSeries t = tailOf(whole, c.n);
        ASSERT_EQ(t.times.size(), c.length);
        EXPECT_EQ(t.valuesA.size(), c.length);
        EXPECT_EQ(t.valuesB.size(), c.length);
        EXPECT_DOUBLE_EQ(t.valuesA.front(), c.firstA);
        // Still the count of the whole join, so after a cut matched may exceed times.size().
        EXPECT_EQ(t.matched, 300u);
        EXPECT_EQ(t.unmatchedA, whole.unmatchedA);
        EXPECT_EQ(t.unmatchedB, whole.unmatchedB);
    }
    const PairedSeries empty;
    EXPECT_TRUE(tailOf(empty, 5).times.empty());
    EXPECT_EQ(tailOf(empty, 0).matched, 0u);
}
