// Two years of expirations against dates worked out by hand from a wall calendar: the third
// Fridays, the two that fall on market holidays (Good Friday 2025, Juneteenth 2026) moving to
// the Thursday, the quarterly months, and the VIX Wednesdays with the two that move to a
// Tuesday because the following month's Friday is a holiday.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "market/OptionsExpirations.h"

using namespace quorvane;
using namespace std::chrono;

namespace {

struct ExpiryMonth {
    int year;
    unsigned month;
    unsigned thirdFridayDay;
    unsigned monthlyDay; // the standard expiration's day of the same month
    unsigned vixMonth;   // the VIX settlement of this month's contract
    unsigned vixDay;
};

constexpr ExpiryMonth kTwoYears[] = {
    {2025, 1, 17, 17, 1, 22}, {2025, 2, 21, 21, 2, 19},   {2025, 3, 21, 21, 3, 18},   {2025, 4, 18, 17, 4, 16},
    {2025, 5, 16, 16, 5, 21}, {2025, 6, 20, 20, 6, 18},   {2025, 7, 18, 18, 7, 16},   {2025, 8, 15, 15, 8, 20},
    {2025, 9, 19, 19, 9, 17}, {2025, 10, 17, 17, 10, 22}, {2025, 11, 21, 21, 11, 19}, {2025, 12, 19, 19, 12, 17},
    {2026, 1, 16, 16, 1, 21}, {2026, 2, 20, 20, 2, 18},   {2026, 3, 20, 20, 3, 18},   {2026, 4, 17, 17, 4, 15},
    {2026, 5, 15, 15, 5, 19}, {2026, 6, 19, 18, 6, 17},   {2026, 7, 17, 17, 7, 22},   {2026, 8, 21, 21, 8, 19},
    {2026, 9, 18, 18, 9, 16}, {2026, 10, 16, 16, 10, 21}, {2026, 11, 20, 20, 11, 18}, {2026, 12, 18, 18, 12, 16},
};

} // namespace

TEST(OptionsExpirations, TwoYearsAgainstDatesWorkedOutBeforehand) {
    for (const ExpiryMonth& e : kTwoYears) {
        const year_month ym{year{e.year}, month{e.month}};
        SCOPED_TRACE(testing::Message() << e.year << "-" << e.month);
        EXPECT_EQ(thirdFriday(ym), year{e.year} / month{e.month} / day{e.thirdFridayDay});
        EXPECT_EQ(weekday{sys_days{thirdFriday(ym)}}, Friday);
        EXPECT_EQ(monthlyOptionsExpiration(ym), year{e.year} / month{e.month} / day{e.monthlyDay});
        EXPECT_EQ(vixExpiration(ym), year{e.year} / month{e.vixMonth} / day{e.vixDay});
        EXPECT_EQ(isQuarterlyExpirationMonth(month{e.month}), e.month % 3 == 0);
    }
}

TEST(OptionsExpirations, TheDecemberVixContractLooksAtJanuaryOfTheNextYear) {
    EXPECT_EQ(vixExpiration(year{2026} / December), year{2026} / December / day{16});
    EXPECT_EQ(vixExpiration(year{2027} / December), year{2027} / December / day{22});
}

namespace {

// Seconds since the epoch of a UTC date and time, from <chrono>: an independent path to the
// instants the table below states in UTC.
int64_t utcSec(int y, unsigned m, unsigned d, int hour = 0, int minute = 0) {
    return duration_cast<seconds>(sys_days{year{y} / month{m} / day{d}}.time_since_epoch()).count() + hour * 3600 +
           minute * 60;
}

} // namespace

TEST(OptionsExpirations, TheCloseAndTheDaysToExpiryFollowNewYorksClockAndCalendar) {
    // An option trades to 16:00 New York on its date (21:00 UTC in winter, 20:00 in summer),
    // 13:00 on a half day (the Friday after Thanksgiving 2027, the 26th); DTE counts New
    // York's dates, so the Thursday evening before a Friday expiry is 1 DTE, never 0.
    const struct Case {
        const char* what;
        int64_t expiryDate;
        int64_t now;
        int64_t close;
        int dte;
        int daysUntil;
    } cases[] = {
        {"expiry morning", utcSec(2027, 1, 15), utcSec(2027, 1, 15, 14, 30), utcSec(2027, 1, 15, 21), 0, 0},
        {"a minute before the close", utcSec(2027, 1, 15), utcSec(2027, 1, 15, 20, 59), utcSec(2027, 1, 15, 21), 0, 0},
        {"at the close", utcSec(2027, 1, 15), utcSec(2027, 1, 15, 21), utcSec(2027, 1, 15, 21), -1, 0},
        {"the evening before, past UTC midnight", utcSec(2027, 1, 15), utcSec(2027, 1, 15, 0, 30),
         utcSec(2027, 1, 15, 21), 1, 1},
        {"the morning before", utcSec(2027, 1, 15), utcSec(2027, 1, 14, 12), utcSec(2027, 1, 15, 21), 1, 1},
        {"two evenings before", utcSec(2027, 1, 15), utcSec(2027, 1, 13, 23), utcSec(2027, 1, 15, 21), 2, 2},
        {"summer time, a minute before", utcSec(2027, 7, 16), utcSec(2027, 7, 16, 19, 59), utcSec(2027, 7, 16, 20), 0,
         0},
        {"summer time, at the close", utcSec(2027, 7, 16), utcSec(2027, 7, 16, 20), utcSec(2027, 7, 16, 20), -1, 0},
        {"half day, a minute before", utcSec(2027, 11, 26), utcSec(2027, 11, 26, 17, 59), utcSec(2027, 11, 26, 18), 0,
         0},
        {"half day, at its close", utcSec(2027, 11, 26), utcSec(2027, 11, 26, 18), utcSec(2027, 11, 26, 18), -1, 0},
        {"gone by three days", utcSec(2027, 1, 15), utcSec(2027, 1, 18, 15), utcSec(2027, 1, 15, 21), -1, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(optionExpiryCloseSec(c.expiryDate), c.close);
        EXPECT_EQ(optionDaysToExpiry(c.expiryDate, c.now * 1000), c.dte);
        EXPECT_EQ(newYorkDaysUntil(c.expiryDate, c.now * 1000), c.daysUntil);
    }
    EXPECT_EQ(optionExpiryCloseSec(0), 0) << "no date";
    EXPECT_EQ(optionDaysToExpiry(0, utcSec(2027, 1, 15) * 1000), -1);
}
