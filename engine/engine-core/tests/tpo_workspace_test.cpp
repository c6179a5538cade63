// TPO profile building: daylight-saving instants, session hours and windows, grid
// aggregation, value-area growth, TPO periods and single prints, initial balance, the guard
// against bars with absurd ranges, and fractional (crypto) volumes.
#include "quorvane/engine/tpo_workspace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

namespace cv2 = quorvane_engine_core::chart_v2;
namespace tpo = quorvane_engine_core::tpo_v2;
namespace sg = quorvane_engine_core::tpo_v2::session_grouper;

namespace {

// 2024-03-10 00:00:00 UTC and friends, in seconds.
constexpr std::int64_t kMar10_2024 = 1710028800;
// Midnight UTC of the days on which the clocks change; the tests add seconds to reach the instant
// itself.
constexpr std::int64_t kNov03_2024 = 1730592000;
constexpr std::int64_t kMar31_2024 = 1711843200;
constexpr std::int64_t kOct27_2024 = 1729987200;
constexpr std::int64_t kDay = 86400;

TEST(TpoSessionGrouper, DaylightSavingInstants) {
    // New York switches at 02:00 local time, which is 07:00 UTC in spring (offset 25200) but 06:00
    // UTC in autumn (offset 21600), since the clock is then still an hour ahead. Europe switches
    // at 01:00 UTC both times (offset 3600). The rows pin the last second before and the first
    // second after each change.
    struct Row {
        const char* what;
        bool eu;
        std::int64_t t;
        bool summer;
    } rows[] = {
        {"US spring 06:59:59", false, kMar10_2024 + 25199, false},
        {"US spring 07:00:00", false, kMar10_2024 + 25200, true},
        {"US autumn 05:59:59", false, kNov03_2024 + 21599, true},
        {"US autumn 06:00:00", false, kNov03_2024 + 21600, false},
        {"US July", false, kMar10_2024 + 120 * kDay, true},
        {"US January", false, kMar10_2024 - 60 * kDay, false},
        {"US March 9", false, kMar10_2024 - kDay + 50000, false},
        {"US November 2", false, kNov03_2024 - kDay + 80000, true},
        {"EU spring 00:59:59", true, kMar31_2024 + 3599, false},
        {"EU spring 01:00:00", true, kMar31_2024 + 3600, true},
        {"EU autumn 00:59:59", true, kOct27_2024 + 3599, true},
        {"EU autumn 01:00:00", true, kOct27_2024 + 3600, false},
        {"EU December", true, kOct27_2024 + 40 * kDay, false},
        {"EU March 30", true, kMar31_2024 - kDay + 40000, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.eu ? sg::is_eu_cest(r.t) : sg::is_edt(r.t), r.summer) << r.what;
    // Times the calendar cannot represent are refused by the workspace; here they read as winter.
    EXPECT_FALSE(sg::is_edt(std::numeric_limits<std::int64_t>::min()));
    EXPECT_FALSE(sg::is_eu_cest(std::numeric_limits<std::int64_t>::max()));
}

// Every hour of 2007 to 2040 against the system's zone database: the rules here must agree with
// New York's and Berlin's clocks wherever the current rules hold.
TEST(TpoSessionGrouper, DaylightRulesAgreeWithTheZoneDatabaseHourly) {
    struct Zone {
        const char* tz;
        bool eu;
    } zones[] = {{"America/New_York", false}, {"Europe/Berlin", true}};
    // The value is copied into a string because a later setenv may overwrite or move the text that
    // getenv points to; afterwards the pointer serves just to tell whether the variable was set.
    const char* saved = std::getenv("TZ");
    const std::string savedTz = saved ? saved : "";
    constexpr std::int64_t kFrom = 1167609600; // 2007-01-01
    constexpr std::int64_t kTo = 2240611200;   // 2041-01-01
    for (const Zone& z : zones) {
        setenv("TZ", z.tz, 1);
        // localtime_r is not required to look at TZ again by itself, so tzset must follow each
        // change of the variable.
        tzset();
        std::tm probe{};
        // Both zones have summer time in July. If the system does not report it, the zone name was
        // not found, and the comparison would count the missing data as errors in the rules.
        const std::time_t summer = 1720000000; // July 2024
        localtime_r(&summer, &probe);
        if (probe.tm_isdst <= 0) {
            GTEST_SKIP() << "no zone data for " << z.tz;
        }
        // The count starts anew for each zone and ends its loop at five, so a wrong rule reports a
        // handful of hours instead of thousands out of the 298056 that are checked.
        int mismatches = 0;
        for (std::int64_t t = kFrom; t < kTo && mismatches < 5; t += 3600) {
            std::tm local{};
            const std::time_t tt = static_cast<std::time_t>(t);
            localtime_r(&tt, &local);
            const bool rule = z.eu ? sg::is_eu_cest(t) : sg::is_edt(t);
            // tm_isdst is negative when the system does not know, so the test is for greater than
            // zero and not for nonzero.
            if (rule != (local.tm_isdst > 0)) {
                ADD_FAILURE() << z.tz << " at " << t << ": rule says " << rule;
                ++mismatches;
            }
        }
    }
    // A variable that was absent is removed again instead of being set to an empty text, which is
    // a different state for the C library.
    if (saved)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(TpoSessionGrouper, SessionHoursFollowTheLocalClock) {
    constexpr std::int64_t kMar11 = kMar10_2024 + kDay, kMar08 = kMar10_2024 - 2 * kDay;
    // Midnight UTC of 15 July, 14 June and 16 December 2024, so the seconds added below are UTC
    // times of day in summer and in winter.
    constexpr std::int64_t kJul15 = 1721001600, kJun14 = 1718323200, kDec16 = 1734307200;
    // US hours open at 09:30 New York time, which is 13:30 UTC (48600) in summer and 14:30 UTC
    // (52200) in winter; 13:30 UTC on 8 March is still 08:30 there. The close at 16:00 is
    // excluded, so 71999 is inside and 72000 outside in July. The European opening moves in the
    // same way, from 08:00 UTC in December to 07:00 in June.
    struct Row {
        const char* what;
        tpo::SessionRule rule;
        std::int64_t t;
        bool in;
    } rows[] = {
        {"US 13:30 after the switch", tpo::SessionRule::UsRegular, kMar11 + 48600, true},
        {"US 13:30 before the switch", tpo::SessionRule::UsRegular, kMar08 + 48600, false},
        {"US 14:30 before the switch", tpo::SessionRule::UsRegular, kMar08 + 52200, true},
        {"US 20:00 July, end excluded", tpo::SessionRule::UsRegular, kJul15 + 72000, false},
        {"US 19:59:59 July", tpo::SessionRule::UsRegular, kJul15 + 71999, true},
        {"EU 07:00 June", tpo::SessionRule::European, kJun14 + 25200, true},
        {"EU 15:30 June", tpo::SessionRule::European, kJun14 + 55800, false},
        {"EU 07:00 December", tpo::SessionRule::European, kDec16 + 25200, false},
        {"EU 08:00 December", tpo::SessionRule::European, kDec16 + 28800, true},
        {"EU 16:29 December", tpo::SessionRule::European, kDec16 + 59340, true},
        {"24h midnight", tpo::SessionRule::RoundTheClock, kDec16, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(sg::classify_bar(r.t, r.rule), r.in) << r.what;
}

TEST(TpoSessionGrouper, WindowsAreRunsOfOneUtcDay) {
    constexpr std::int64_t d = kMar10_2024 + 3 * kDay; // a Wednesday in EDT
    // In session means 48600 up to 72000 seconds into the day here, so 40000 and 73000 fall
    // outside. Index 4 is earlier than index 3 in time: the windows follow the order of the array,
    // not sorted times.
    const std::vector<std::int64_t> t = {d + 40000, d + 50000,        d + 51800,       d + 73000,
                                         d + 53600, d + kDay + 50000, d + kDay + 50060};
    const auto w = sg::detect_sessions(t.data(), t.size(), tpo::SessionRule::UsRegular);
    ASSERT_EQ(w.size(), 3u);
    // Each end is one past the last bar, so this window holds bars 1 and 2.
    EXPECT_EQ(w[0].start, 1u);
    EXPECT_EQ(w[0].end, 3u); // the out-of-session bar at index 3 ends it
    EXPECT_EQ(w[1].start, 4u);
    EXPECT_EQ(w[1].end, 5u);
    // Bars 4 and 5 are neighbours and both in session, so the change of UTC day alone separates
    // them into two windows.
    EXPECT_EQ(w[2].day, (d + kDay) / kDay);
    EXPECT_EQ(w[2].end, 7u);
}

TEST(TpoAggregator, MultiplierTable) {
    // A range of 50 at tick 0.25 makes 200 rows, while 468 pixels at 8 per row hold 58.5; 200 /
    // 58.5 is about 3.4, and the answer is 4. A range of 2 makes 8 rows, which fit as they are. A
    // range of 2500 would need about 171, yet the result stays at 32. A zero tick, height or row
    // size and a negative range fall back to 1, which leaves the grid alone.
    struct Row {
        double tick, range;
        float height, min_row;
        std::uint32_t m;
    } rows[] = {
        {0.25, 50, 468, 8, 4}, {0.25, 2, 468, 8, 1}, {0.25, 2500, 468, 8, 32}, {0.25, 50, 0, 8, 1},
        {0.25, 50, 468, 0, 1}, {0, 50, 468, 8, 1},   {0.25, -1, 468, 8, 1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(tpo::aggregator::compute_aggregation_multiplier(r.tick, r.range, r.height, r.min_row), r.m)
            << r.tick << " " << r.range;
}

TEST(TpoAggregator, GroupsFloorTowardsMinusInfinity) {
    cv2::FootprintData fp;
    fp.tick_size = 0.25;
    // With groups of four, ticks 400, 401 and 403 land in 100 and 404 in 101. Tick -1 must land in
    // -1: integer division truncates towards zero and would put it in 0. The levels arrive
    // unsorted and leave ascending.
    fp.bars = {{{404, 1, 1, 1}, {400, 1, 2, 3}, {401, 2, 0, 4294967295u}, {403, 3, 1, 0}, {-1, 5, 0, 0}}, {}};
    const auto out = tpo::aggregator::aggregate_footprint(fp, 4);
    EXPECT_EQ(out.tick_size, 1.0);
    ASSERT_EQ(out.bars.size(), 2u);
    ASSERT_EQ(out.bars[0].size(), 3u);
    EXPECT_EQ(out.bars[0][0].tick, -1);
    EXPECT_EQ(out.bars[0][1].tick, 100);
    // 1 + 2 + 3 on the buy side and 2 + 0 + 1 on the sell side.
    EXPECT_EQ(out.bars[0][1].buy_volume, 6);
    EXPECT_EQ(out.bars[0][1].sell_volume, 3);
    EXPECT_EQ(out.bars[0][1].trade_count, 4294967295u); // held at the maximum
    EXPECT_EQ(out.bars[0][2].tick, 101);
    // A bar without levels keeps its place, so the bars of the result still line up with the
    // candles by index.
    EXPECT_TRUE(out.bars[1].empty());
}

TEST(TpoValueArea, GrowthTable) {
    // In the first row the target is 77: both pairs next to the 50 sum to 30, the tie goes up, and
    // 50 + 20 + 10 reaches 80. In the second the target is 98: the upper pair (60) beats the
    // single row below (30), but growth stops after its first row because 50 + 50 is already
    // enough, so high is 2 and not 3.
    struct Row {
        std::vector<double> v;
        std::size_t poc;
        std::size_t lo, hi;
    } rows[] = {
        {{10, 20, 50, 20, 10}, 2, 2, 4}, // equal pair sums grow upward by both rows
        {{30, 50, 50, 10}, 1, 1, 2},
        {{5, 0, 80, 0, 15}, 2, 2, 2}, // the point of control alone reaches 70 %
        {{40, 0, 30, 30}, 0, 0, 2},   // a zero row is crossed on the way up
    };
    for (const Row& r : rows) {
        double total = 0;
        for (double x : r.v)
            total += x;
        // Rounding removes the floating-point error of total * 0.7, so the targets are exactly 77,
        // 98, 70 and 70.
        const auto va = tpo::grow_value_area(r.v.data(), r.v.size(), r.poc, std::round(total * 0.7));
        EXPECT_EQ(va.low, r.lo);
        EXPECT_EQ(va.high, r.hi);
    }
}

// The price fields hold just low and high and the last three fields are zero, so a test describes
// a bar by its time and span alone.
cv2::CandleBar bar(std::int64_t t, double low, double high) { return cv2::CandleBar{t, low, high, low, high, 0, 0, 0}; }

TEST(TpoVapBar, RowsStaySortedAndMergedInAnyOrder) {
    tpo::VapBar vb;
    // The order mixes appends, inserts in the middle, an insert before the first row and repeats,
    // so both sorting and merging are exercised. Even ticks, including -2, go to the sell side.
    const std::int64_t order[] = {5, 3, 5, 4, 10, 3, 4, -2, 11, 10};
    for (std::int64_t p : order)
        vb.add_volume(p, 1.5, p % 2 ? tpo::VolumeSide::Buy : tpo::VolumeSide::Sell);
    vb.add_volume(4, 2, tpo::VolumeSide::None);
    // Tick 4 is added twice at 1.5 and once more at 2, which gives 5. These sums are exact in
    // binary, so plain equality is enough.
    const std::int64_t ticks[] = {-2, 3, 4, 5, 10, 11};
    const double volumes[] = {1.5, 3, 5, 3, 3, 1.5};
    ASSERT_EQ(vb.rows.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(vb.rows[i].price_ticks, ticks[i]);
        EXPECT_EQ(vb.rows[i].volume, volumes[i]);
    }
    EXPECT_EQ(vb.rows[1].buy_volume, 3);  // odd ticks go to the buy side
    EXPECT_EQ(vb.rows[2].sell_volume, 3); // the side-less 2 counts in the total only
}

TEST(TpoProfile, PeriodsMasksAndSinglePrints) {
    constexpr std::int64_t t0 = 1700000000;
    // Counts per row 0..6 become 1, 3, 1, 3, 1, 1, 2.
    const std::vector<cv2::CandleBar> bars = {bar(t0, 0, 6),        bar(t0 + 1800, 1, 1), bar(t0 + 3600, 1, 1),
                                              bar(t0 + 5400, 3, 3), bar(t0 + 7200, 3, 3), bar(t0 + 9000, 6, 6)};
    const auto p = tpo::TpoProfile::build(bars.data(), bars.size(), 1800, 1.0);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->rows.size(), 7u);
    const std::uint32_t counts[] = {1, 3, 1, 3, 1, 1, 2};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(p->rows[i].tpo_count, counts[i]);
        // Row 2 is marked because its count of 1 lies between two rows of 3. Row 0 also has 1 but
        // sits at the edge, and rows 4 and 5 each have another 1 beside them.
        EXPECT_EQ(p->rows[i].single_print, i == 2) << i;
    }
    EXPECT_EQ(p->rows[1].period_mask, 0b111u);
    // Rows 1 and 3 both count 3.
    EXPECT_EQ(p->poc_index, 1u); // ties go to the lower price
    EXPECT_EQ(p->max_tpo_count, 3u);
    EXPECT_EQ(p->period_count, 6u);
}

TEST(TpoProfile, FiftyTwoPeriodLimit) {
    constexpr std::int64_t t0 = 1700000000;
    // The second bar begins exactly at period 52, one past the last permitted index of 51, so it
    // is left out without failing the build and price 11 gets no row.
    std::vector<cv2::CandleBar> bars = {bar(t0, 10, 10), bar(t0 + 52 * 1800, 11, 11)};
    auto p = tpo::TpoProfile::build(bars.data(), bars.size(), 1800, 1.0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->rows.size(), 1u);
    // One second earlier the bar belongs to period 51 and is kept.
    bars[1].time = t0 + 51 * 1800 + 1799;
    p = tpo::TpoProfile::build(bars.data(), bars.size(), 1800, 1.0);
    ASSERT_EQ(p->rows.size(), 2u);
    // The shift needs a 64-bit operand, since bit 51 does not fit in an int.
    EXPECT_EQ(p->rows[1].period_mask, std::uint64_t{1} << 51);
    // The count runs up to the last period in use, although the 50 periods between the two bars
    // are empty.
    EXPECT_EQ(p->period_count, 52u);
}

TEST(TpoProfile, AbsurdBarRangeFailsInsteadOfExhaustingMemory) {
    constexpr std::int64_t t0 = 1700000000;
    const double inf = std::numeric_limits<double>::infinity();
    // In the last case both ends of a bar count, so the bars need 80001, 80001, 99997 and 99997
    // rows at tick 0.25. Their spans do not overlap, which makes 359996 rows in all. The infinite
    // case has no finite row count, so the guard has to act before a size is converted to an
    // integer.
    const std::vector<std::vector<cv2::CandleBar>> cases = {
        {bar(t0, 0, 1e12)},
        {bar(t0, -inf, inf)},
        {bar(t0, 100, 101), bar(t0 + 1800, 0, 5e9)},
        // Each bar within its bound, but together more rows than one session may hold.
        {bar(t0, 0, 20000), bar(t0 + 60, 30000, 50000), bar(t0 + 120, 60000, 84999), bar(t0 + 180, 90000, 114999)},
    };
    for (const auto& bars : cases) {
        // A fresh error for each case, so a text left by the case before cannot satisfy the check.
        tpo::BuildError error;
        const auto p = tpo::TpoProfile::build(bars.data(), bars.size(), 1800, 0.25, &error);
        EXPECT_FALSE(p);
        EXPECT_NE(error.find("TPO rows"), std::string::npos) << error;
    }
    // Within the bound: many overlapping bars cost nothing per row.
    std::vector<cv2::CandleBar> wide;
    // 500 bars over 25000 rows are 12.5 million pairs of bar and row, but they share the same
    // rows, so the bound on distinct rows is not reached.
    for (int i = 0; i < 500; ++i)
        wide.push_back(bar(t0 + i * 60, 0, 24999));
    tpo::BuildError error;
    const auto p = tpo::TpoProfile::build(wide.data(), wide.size(), 1800, 1.0, &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->rows.size(), 25000u);
    // The last bar starts at 499 * 60 = 29940 seconds, and 29940 / 1800 gives period 16.
    EXPECT_EQ(p->rows[0].tpo_count, 17u); // 500 minutes: periods 0..16
}

cv2::FootprintData footprint(std::vector<cv2::BarLevels> bars, double tick) {
    cv2::FootprintData fp;
    fp.bars = std::move(bars);
    fp.tick_size = tick;
    return fp;
}

TEST(TpoSessionProfile, VolumeProfileValueAreaAndInitialBalance) {
    constexpr std::int64_t t0 = 1700000000;
    const std::vector<cv2::CandleBar> bars = {bar(t0, 100, 104), bar(t0 + 1800, 101, 103), bar(t0 + 3599, 99, 102),
                                              bar(t0 + 3600, 90, 110), bar(t0 + 5400, 100, 100)};
    // The levels merge into rows of 10, 20, 50, 20 and 10 at ticks 100 to 104, the same shape as
    // the first case of the growth table, so the value area again runs from index 2 to 4. The last
    // two bars have no levels, yet they still count for the TPO periods.
    auto fp = footprint(
        {{{100, 10, 0, 0}, {101, 10, 10, 0}}, {{102, 25, 25, 0}}, {{103, 0, 20, 0}, {104, 10, 0, 0}}, {}, {}}, 1.0);
    const auto p = tpo::SessionProfile::build(bars, fp, tpo::SessionWindow{19675, 0, 5}, 1.0);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->vap.rows.size(), 5u);
    EXPECT_EQ(p->poc_index, 2u);
    EXPECT_EQ(p->val_index, 2u);
    EXPECT_EQ(p->vah_index, 4u);
    // A row reaches from its tick up to the next one: the point of control is given as the middle
    // of row 102, the value area high as the top edge of row 104 and the low as the bottom edge of
    // row 102.
    EXPECT_EQ(p->poc_price, 102.5);
    EXPECT_EQ(p->vah_price, 105);
    EXPECT_EQ(p->val_price, 102);
    // The session's low and high come from the volume rows and not from the candles, one of which
    // spans 90 to 110.
    EXPECT_EQ(p->low, 100);
    EXPECT_EQ(p->high, 105);
    EXPECT_EQ(p->total_volume, 110);
    EXPECT_EQ(p->max_row_volume, 50);
    EXPECT_EQ(*p->ib_high, 104); // bars at t0, +1800 and +3599; not the one at +3600
    EXPECT_EQ(*p->ib_low, 99);
    // The bar at +3599 still falls in period 1, so five bars make four periods.
    EXPECT_EQ(p->active_period_count, 4u); // periods 0, 1, 2, 3
    ASSERT_TRUE(p->tpo);
    EXPECT_EQ(p->tpo->period_count, 4u);
}

TEST(TpoSessionProfile, VolumeInputsTable) {
    constexpr std::int64_t t0 = 1700000000;
    const std::vector<cv2::CandleBar> bars = {bar(t0, 100, 100)};
    // A negative or NaN size counts as nothing. The trade count matters just when both sizes are
    // zero: two trades then add a volume of 1, on neither side. A level with no size and no trades
    // gives no profile at all.
    struct Row {
        const char* what;
        cv2::BarLevels levels;
        bool profile;
        double volume, buy, sell;
    } rows[] = {
        {"whole units", {{100, 2, 3, 0}}, true, 5, 2, 3},
        {"negative buy adds nothing", {{100, -1, 3, 0}}, true, 3, 0, 3},
        {"trade count only adds one", {{100, 0, 0, 2}}, true, 1, 0, 0},
        // Fractional sizes are summed as they are, not rounded away level by level.
        {"fractional crypto sizes", {{100, 0.4, 0.4, 2}, {100, 0.3, 0, 1}}, true, 1.1, 0.7, 0.4},
        {"nothing traded", {{100, 0, 0, 0}}, false, 0, 0, 0},
        {"NaN sizes", {{100, std::nan(""), std::nan(""), 0}}, false, 0, 0, 0},
    };
    for (const Row& r : rows) {
        const auto p = tpo::SessionProfile::build(bars, footprint({r.levels}, 1.0), tpo::SessionWindow{0, 0, 1}, 1.0);
        // ASSERT leaves the test on a mismatch, so the code below does not read a profile that is
        // missing.
        ASSERT_EQ(bool(p), r.profile) << r.what;
        if (!p)
            continue;
        // Sums such as 0.4 + 0.4 + 0.3 are not exact in binary, so the comparison allows the last
        // few bits to differ.
        EXPECT_DOUBLE_EQ(p->vap.rows[0].volume, r.volume) << r.what;
        EXPECT_DOUBLE_EQ(p->vap.rows[0].buy_volume, r.buy) << r.what;
        EXPECT_DOUBLE_EQ(p->vap.rows[0].sell_volume, r.sell) << r.what;
    }
    // Whole units round to the nearest, with 2.5 going up; a negative value becomes 0 and one too
    // large for 64 bits becomes the maximum.
    EXPECT_EQ(tpo::to_u64_units(2.5), 3u);
    EXPECT_EQ(tpo::to_u64_units(2.4), 2u);
    EXPECT_EQ(tpo::to_u64_units(-1), 0u);
    EXPECT_EQ(tpo::to_u64_units(1e30), std::numeric_limits<std::uint64_t>::max());
}

TEST(TpoSessionProfile, FractionalVolumesKeepTheirShape) {
    // A crypto row of 0.45 BTC beats rows of 0.3: rounding each level would make all of them 0.
    constexpr std::int64_t t0 = 1700000000;
    const std::vector<cv2::CandleBar> bars = {bar(t0, 100, 102)};
    const auto p = tpo::SessionProfile::build(
        bars, footprint({{{100, 0.3, 0, 0}, {101, 0.2, 0.25, 0}, {102, 0, 0.3, 0}}}, 1.0), {0, 0, 1}, 1.0);
    ASSERT_TRUE(p);
    // The rows are 0.3, 0.45 and 0.3; the middle one wins just because its buy 0.2 and sell 0.25
    // are added unrounded.
    EXPECT_EQ(p->poc_index, 1u);
    EXPECT_DOUBLE_EQ(p->total_volume, 1.05);
}

TEST(TpoPipeline, KeepsTheLastSessionsOldestFirst) {
    constexpr std::int64_t d0 = 1718582400; // 2024-06-17, EDT
    std::vector<cv2::CandleBar> bars;
    cv2::FootprintData fp;
    fp.tick_size = 1.0;
    // Each bar stands at 13:30 UTC, the opening in summer, so each day forms its own session. The
    // twelve days run straight through a weekend, and its two days are kept like the others.
    for (int day = 0; day < 12; ++day) {
        bars.push_back(bar(d0 + day * kDay + 48600, 100, 101));
        fp.bars.push_back({{100, 5, 5, 0}});
    }
    // Asking for 30 keeps 8 of the twelve sessions, so the limit applies even when more are at
    // hand. The newest kept is day 11 in each case and the oldest is 12 minus the number kept,
    // here day 4.
    struct Row {
        std::uint32_t asked;
        std::size_t kept;
    } rows[] = {{30, 8}, {3, 3}, {1, 1}};
    for (const Row& r : rows) {
        const auto out = tpo::run_pipeline(bars, fp, r.asked, tpo::SessionRule::UsRegular, 468, 8);
        ASSERT_EQ(out.profiles.size(), r.kept);
        EXPECT_EQ(out.profiles.back().day, (d0 + 11 * kDay) / kDay);
        EXPECT_EQ(out.profiles.front().day, (d0 + (12 - std::int64_t(r.kept)) * kDay) / kDay);
    }
    // Nothing in session (03:00 UTC): one window over all bars, dated by the first bar.
    for (auto& b : bars)
        b.time = b.time - 48600 + 10800;
    const auto out = tpo::run_pipeline(bars, fp, 8, tpo::SessionRule::UsRegular, 468, 8);
    ASSERT_EQ(out.profiles.size(), 1u);
    EXPECT_EQ(out.profiles[0].day, bars[0].time / kDay);
    // All twelve bars fall into the one window, each with 5 bought and 5 sold.
    EXPECT_EQ(out.profiles[0].total_volume, 120);
}

TEST(TpoPipeline, TimesOutsideTheCalendarRangeAreRefusedNotComputed) {
    // A hostile bar time near the 64-bit minimum overflowed the day arithmetic (found under
    // UBSan); every time outside years -32767..32767 is refused with a text that names it.
    const std::int64_t lo = -1096193779200; // -32767-01-01 00:00:00 UTC
    const std::int64_t hi = 971890963199;   // 32767-12-31 23:59:59 UTC
    cv2::FootprintData fp;
    fp.tick_size = 1.0;
    fp.bars.push_back({{100, 5, 5, 0}});
    struct Case {
        std::int64_t time;
        bool refused;
    } cases[] = {
        {std::numeric_limits<std::int64_t>::min(), true},
        {std::numeric_limits<std::int64_t>::min() + 1, true},
        {std::numeric_limits<std::int64_t>::max(), true},
        {lo - 1, true},
        {hi + 1, true},
        {lo, false},
        {hi, false},
        {1718631000, false},
    };
    for (const Case& c : cases) {
        const auto out = tpo::run_pipeline({bar(c.time, 100, 101)}, fp, 1, tpo::SessionRule::UsRegular, 0, 0);
        if (c.refused) {
            EXPECT_EQ(out.error, "bar at time " + std::to_string(c.time) +
                                     " is outside the calendar range the workspace can represent (years -32767 to "
                                     "32767)");
            EXPECT_TRUE(out.profiles.empty());
        } else {
            EXPECT_EQ(out.error, "") << c.time;
            EXPECT_EQ(out.profiles.size(), 1u) << c.time;
        }
    }
    // A later bar out of range refuses the whole call as well.
    const auto out = tpo::run_pipeline({bar(1718631000, 100, 101), bar(std::numeric_limits<std::int64_t>::min(), 1, 2)},
                                       fp, 1, tpo::SessionRule::RoundTheClock, 0, 0);
    EXPECT_NE(out.error.find("-9223372036854775808 is outside the calendar range"), std::string::npos) << out.error;
}

} // namespace
