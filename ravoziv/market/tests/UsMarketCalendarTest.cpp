// US market holidays by rule over several years, and the equity phase of a New York time.
#include <gtest/gtest.h>

#include <QDate>
#include <set>
#include <tuple>

#include "market/UsMarketCalendar.h"

using namespace quorvane;

namespace {
// Asks isUsMarketHoliday about each day of a year and gathers the hits into a set, so an extra
// holiday fails a test just as a missing one does. The sets are compared with written-out years,
// then with counting rules over a longer span. Dates that do not exist and the phase of a given
// New York time are checked by direct calls.
std::set<QDate> holidaysOf(int year) {
    std::set<QDate> out;
    // Stops when addDays rolls into the next year, so 29 February is visited in leap years. Only
    // real dates come up here, which is why impossible ones have their own test.
    for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1))
        if (isUsMarketHoliday(d.year(), d.month(), d.day()))
            out.insert(d);
    return out;
}
} // namespace

TEST(UsMarketCalendar, FullYears) {
    struct Year {
        int year;
        std::set<QDate> days;
    };
    // Fixed dates on a Saturday move to Friday and on a Sunday to Monday: in 2021 Christmas is
    // kept on 24 December and Independence Day on 5 July. New Year's Day is the exception: 1
    // January 2022 was a Saturday and is not moved back, so 2021 has no 31 December and 2022 only
    // nine days.
    const Year years[] = {
        {2020,
         {QDate(2020, 1, 1), QDate(2020, 1, 20), QDate(2020, 2, 17), QDate(2020, 4, 10), QDate(2020, 5, 25),
          QDate(2020, 7, 3), QDate(2020, 9, 7), QDate(2020, 11, 26), QDate(2020, 12, 25)}},
        {2021,
         {QDate(2021, 1, 1), QDate(2021, 1, 18), QDate(2021, 2, 15), QDate(2021, 4, 2), QDate(2021, 5, 31),
          QDate(2021, 6, 18), QDate(2021, 7, 5), QDate(2021, 9, 6), QDate(2021, 11, 25), QDate(2021, 12, 24)}},
        {2022,
         {QDate(2022, 1, 17), QDate(2022, 2, 21), QDate(2022, 4, 15), QDate(2022, 5, 30), QDate(2022, 6, 20),
          QDate(2022, 7, 4), QDate(2022, 9, 5), QDate(2022, 11, 24), QDate(2022, 12, 26)}},
        {2023,
         {QDate(2023, 1, 2), QDate(2023, 1, 16), QDate(2023, 2, 20), QDate(2023, 4, 7), QDate(2023, 5, 29),
          QDate(2023, 6, 19), QDate(2023, 7, 4), QDate(2023, 9, 4), QDate(2023, 11, 23), QDate(2023, 12, 25)}},
        {2024,
         {QDate(2024, 1, 1), QDate(2024, 1, 15), QDate(2024, 2, 19), QDate(2024, 3, 29), QDate(2024, 5, 27),
          QDate(2024, 6, 19), QDate(2024, 7, 4), QDate(2024, 9, 2), QDate(2024, 11, 28), QDate(2024, 12, 25)}},
        {2025,
         {QDate(2025, 1, 1), QDate(2025, 1, 20), QDate(2025, 2, 17), QDate(2025, 4, 18), QDate(2025, 5, 26),
          QDate(2025, 6, 19), QDate(2025, 7, 4), QDate(2025, 9, 1), QDate(2025, 11, 27), QDate(2025, 12, 25)}},
        {2026,
         {QDate(2026, 1, 1), QDate(2026, 1, 19), QDate(2026, 2, 16), QDate(2026, 4, 3), QDate(2026, 5, 25),
          QDate(2026, 6, 19), QDate(2026, 7, 3), QDate(2026, 9, 7), QDate(2026, 11, 26), QDate(2026, 12, 25)}},
        {2027,
         {QDate(2027, 1, 1), QDate(2027, 1, 18), QDate(2027, 2, 15), QDate(2027, 3, 26), QDate(2027, 5, 31),
          QDate(2027, 6, 18), QDate(2027, 7, 5), QDate(2027, 9, 6), QDate(2027, 11, 25), QDate(2027, 12, 24)}},
    };
    for (const Year& y : years)
        EXPECT_EQ(holidaysOf(y.year), y.days) << y.year;
}

TEST(UsMarketCalendar, RulesHoldForAnyYear) {
    for (int year = 1990; year <= 2100; ++year) {
        const auto days = holidaysOf(year);
        const QDate jan1(year, 1, 1);
        // Qt numbers Saturday as 6. For 2022 that gives 10 - 1 = 9 holidays, for 2020 the plain 9,
        // as the June holiday counts from 2021.
        EXPECT_EQ(days.size(), size_t((year >= 2021 ? 10 : 9) - (jan1.dayOfWeek() == 6 ? 1 : 0))) << year;
        for (const QDate& d : days)
            EXPECT_LE(d.dayOfWeek(), 5) << d.toString(Qt::ISODate).toStdString();
    }
}

TEST(UsMarketCalendar, ImpossibleDatesAreNoHolidays) {
    // Out-of-range parts must not be normalised: 2026-13-1 carried over would be New Year's Day
    // 2027 and wrongly match.
    for (auto [y, m, d] :
         {std::tuple{2026, 0, 1}, {2026, 13, 1}, {2026, 2, 30}, {2026, 4, 31}, {2026, 1, 0}, {2026, 12, 32}})
        EXPECT_FALSE(isUsMarketHoliday(y, m, d));
}

TEST(UsMarketCalendar, EquityPhase) {
    struct Case {
        int y, m, d, wd, h, mi;
        SessionPhase phase;
    };
    // The weekday is an argument of its own and wins over the date: 25 December 2026 passed with 6
    // or 7 is a weekend, not a holiday. The regular session includes 09:30 and excludes 16:00.
    const Case cases[] = {
        {2026, 4, 3, 5, 10, 0, PhaseHoliday},    {2026, 7, 10, 5, 10, 0, PhaseRegular},
        {2026, 7, 10, 5, 8, 0, PhasePreMarket},  {2026, 7, 10, 5, 9, 30, PhaseRegular},
        {2026, 7, 10, 5, 9, 29, PhasePreMarket}, {2026, 7, 10, 5, 16, 0, PhaseAfterHours},
        {2026, 7, 10, 5, 15, 59, PhaseRegular},  {2026, 7, 11, 6, 10, 0, PhaseWeekend},
        {2026, 12, 25, 6, 10, 0, PhaseWeekend},  {2026, 12, 25, 7, 10, 0, PhaseWeekend},
    };
    for (const Case& c : cases)
        EXPECT_EQ(usEquityPhase(c.y, c.m, c.d, c.wd, c.h, c.mi), c.phase)
            << c.m << "/" << c.d << " " << c.h << ":" << c.mi;
}
