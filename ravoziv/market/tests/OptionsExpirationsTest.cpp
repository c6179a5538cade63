// Two years of expirations against dates worked out by hand from a wall calendar: the third
// Fridays, the two that fall on market holidays (Good Friday 2025, Juneteenth 2026) moving to
// the Thursday, the quarterly months, and the VIX Wednesdays with the two that move to a
// Tuesday because the following month's Friday is a holiday.
#include <gtest/gtest.h>

#include <chrono>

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
