// The engine's civil dates and exchange time: day numbers over the whole calendar range, strict
// ISO dates, and New York's offset and date around the daylight-saving changes.
#include "quorvane/engine/civil_date.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace cd = quorvane_engine_core::civil_date;
using namespace std::chrono;

// The step of 97 years shares no factor with 4, 100 or 400, so the sampled years move through
// different places in the leap-year cycle, and chrono serves as the independent calendar.
TEST(CivilDate, DayNumbersMatchTheCalendarOverTheWholeRange) {
    for (int y = cd::kMinYear; y <= cd::kMaxYear; y += 97) {
        for (unsigned m : {1u, 2u, 3u, 12u}) {
            const year_month_day first = year{y} / month{m} / 1;
            ASSERT_EQ(cd::days_from_civil(y, m, 1), sys_days{first}.time_since_epoch().count()) << y << "-" << m;
            ASSERT_EQ(cd::days_in_month(y, m), unsigned((year{y} / month{m} / last).day())) << y << "-" << m;
            ASSERT_EQ(cd::is_leap_year(y), year{y}.is_leap()) << y;
        }
    }
    EXPECT_EQ(cd::days_from_civil(1970, 1, 1), 0);
    // One year past the range must still give a correct January 1, so a caller can form the
    // exclusive end of the last year. The expected side adds a day to December 31 instead of
    // building that year.
    EXPECT_EQ(cd::days_from_civil(cd::kMaxYear + 1, 1, 1),
              (sys_days{year{cd::kMaxYear} / December / 31} + days{1}).time_since_epoch().count());
    // A month outside 1 to 12 has no days, so the answer is 0.
    EXPECT_EQ(cd::days_in_month(2024, 13), 0u);
}

TEST(CivilDate, IsoDatesAreReadStrictly) {
    EXPECT_EQ(cd::parse_iso_date_seconds("2025-12-19"), cd::days_from_civil(2025, 12, 19) * 86400);
    EXPECT_EQ(cd::parse_iso_date_seconds("2024-02-29"), cd::days_from_civil(2024, 2, 29) * 86400);
    // One defect each: no leap day in 2025, month 13, April 31, a one-digit month, no dashes, and
    // text after the date.
    for (const char* bad : {"2025-02-29", "2025-13-01", "2025-04-31", "2025-1-01", "20251219", "2025-12-19x"})
        EXPECT_FALSE(cd::parse_iso_date_seconds(bad)) << bad;
    // The year takes exactly four characters and a minus sign may be one of them, so "-001" is
    // year -1.
    EXPECT_EQ(cd::parse_iso_date_seconds("-001-03-01"), cd::days_from_civil(-1, 3, 1) * 86400);
}

TEST(CivilDate, NewYorkOffsetAndDateAroundTheChanges) {
    // Turns a UTC date and time into epoch seconds through chrono alone, so the expected instants
    // don't depend on the functions under test.
    const auto secs = [&](int y, unsigned mo, unsigned d, int h, int mi) {
        return duration_cast<seconds>(sys_days{year{y} / month{mo} / day{d}}.time_since_epoch() + hours{h} +
                                      minutes{mi})
            .count();
    };
    struct Case {
        std::int64_t t;
        std::int32_t offset;
        year_month_day date;
    };
    // New York changes at 02:00 local time: on March 8 that is 07:00 UTC at -18000 (five hours
    // behind), on November 1 it is 06:00 UTC at -14400. Each pair holds the last minute before a
    // boundary and the first one after it.
    const Case cases[] = {
        {secs(2026, 3, 8, 6, 59), -18000, year{2026} / March / 8},
        {secs(2026, 3, 8, 7, 0), -14400, year{2026} / March / 8},
        {secs(2026, 11, 1, 5, 59), -14400, year{2026} / November / 1},
        {secs(2026, 11, 1, 6, 0), -18000, year{2026} / November / 1},
        // 03:59 UTC is still the evening before in New York, 04:00 UTC the new day in summer.
        {secs(2026, 7, 4, 3, 59), -14400, year{2026} / July / 3},
        {secs(2026, 7, 4, 4, 0), -14400, year{2026} / July / 4},
        {secs(2026, 1, 1, 4, 59), -18000, year{2025} / December / 31},
        {secs(2026, 1, 1, 5, 0), -18000, year{2026} / January / 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cd::new_york_offset_seconds(c.t), c.offset) << c.t;
        EXPECT_EQ(cd::new_york_date(c.t), c.date) << c.t;
    }
    // The extremes of the 64-bit range must be answered with plain false.
    EXPECT_FALSE(cd::is_us_daylight_time(std::numeric_limits<std::int64_t>::min()));
    EXPECT_FALSE(cd::is_eu_summer_time(std::numeric_limits<std::int64_t>::max()));
    // EU summer time starts at 01:00 UTC on the last Sunday of March, which is the 29th in 2026.
    EXPECT_TRUE(cd::is_eu_summer_time(secs(2026, 3, 29, 1, 0)));
    EXPECT_FALSE(cd::is_eu_summer_time(secs(2026, 3, 29, 0, 59)));
}
