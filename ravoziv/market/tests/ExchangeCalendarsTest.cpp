// The exchange calendars against the exchanges' own published trading calendars, typed here
// apart from the rules they check: every weekday holiday and half day of whole years, the
// substitutes of weekend holidays, the one-off closures, and the days a calendar cannot decide.
#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <QStringList>

#include <string>

#include "market/ExchangeCalendars.h"

using namespace quorvane::market;

namespace {

std::chrono::year_month_day civil(const QDate& d) {
    using namespace std::chrono;
    return year(d.year()) / month(unsigned(d.month())) / day(unsigned(d.day()));
}

// The weekday holidays of a year as "MM-DD", and its half days as "MM-DD-<minutes cut>".
QString weekdayHolidays(ExchangeCalendar calendar, int year) {
    QStringList out;
    for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1)) {
        if (d.dayOfWeek() > 5)
            continue;
        if (holidayStatus(calendar, civil(d)) == HolidayStatus::Holiday)
            out << d.toString(QStringLiteral("MM-dd"));
        if (const int cut = earlyCloseCut(calendar, civil(d)); cut > 0)
            out << d.toString(QStringLiteral("MM-dd")) + QStringLiteral("-%1").arg(cut);
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

TEST(ExchangeCalendars, WholeYearsAsTheExchangesPublishThem) {
    using C = ExchangeCalendar;
    const struct {
        ExchangeCalendar calendar;
        int year;
        const char* days;
    } years[] = {
        // The platinum jubilee moved the spring bank holiday to 2 June; the state funeral; New
        // Year's Day and Christmas on weekends kept on the Monday and Tuesday after.
        {C::London, 2022, "01-03 04-15 04-18 05-02 06-02 06-03 08-29 09-19 12-23-240 12-26 12-27 12-30-240"},
        {C::London, 2023, "01-02 04-07 04-10 05-01 05-08 05-29 08-28 12-22-240 12-25 12-26 12-29-240"},
        {C::London, 2025, "01-01 04-18 04-21 05-05 05-26 08-25 12-24-240 12-25 12-26 12-31-240"},
        {C::London, 2026, "01-01 04-03 04-06 05-04 05-25 08-31 12-24-240 12-25 12-28 12-31-240"},
        {C::London, 2020, "01-01 04-10 04-13 05-08 05-25 08-31 12-24-240 12-25 12-28 12-31-240"},
        // Whit Monday and German Unity Day trade; a weekend holiday moves nowhere.
        {C::Xetra, 2022, "04-15 04-18 12-26"},
        {C::Xetra, 2025, "01-01 04-18 04-21 05-01 12-24 12-25 12-26 12-31"},
        {C::Xetra, 2026, "01-01 04-03 04-06 05-01 12-24 12-25 12-31"},
        {C::Euronext, 2025, "01-01 04-18 04-21 05-01 12-24-205 12-25 12-26 12-31-205"},
        {C::Euronext, 2026, "01-01 04-03 04-06 05-01 12-24-205 12-25 12-31-205"},
        // Canada Day on a Saturday closes the Monday after; Easter Monday trades.
        {C::Toronto, 2022, "01-03 02-21 04-15 05-23 07-01 08-01 09-05 10-10 12-26 12-27"},
        {C::Toronto, 2023, "01-02 02-20 04-07 05-22 07-03 08-07 09-04 10-09 12-25 12-26"},
        {C::Toronto, 2025, "01-01 02-17 04-18 05-19 07-01 08-04 09-01 10-13 12-24-180 12-25 12-26"},
        // Sunday holidays carried to the Monday (11 February, 5 May, 22 September, 3 November
        // 2024); the citizens' holiday between Respect for the Aged Day and the equinox in 2026.
        {C::Tokyo, 2024,
         "01-01 01-02 01-03 01-08 02-12 02-23 03-20 04-29 05-03 05-06 07-15 08-12 09-16 09-23 10-14 11-04 12-31"},
        {C::Tokyo, 2025,
         "01-01 01-02 01-03 01-13 02-11 02-24 03-20 04-29 05-05 05-06 07-21 08-11 09-15 09-23 10-13 11-03 11-24 12-31"},
        {C::Tokyo, 2026,
         "01-01 01-02 01-12 02-11 02-23 03-20 04-29 05-04 05-05 05-06 07-20 08-11 09-21 09-22 09-23 10-12 11-03 11-23 "
         "12-31"},
        // The Olympic year's moved holidays (the equinox on a Saturday) and the enthronement's.
        {C::Tokyo, 2021,
         "01-01 01-11 02-11 02-23 04-29 05-03 05-04 05-05 07-22 07-23 08-09 09-20 09-23 11-03 11-23 12-31"},
        {C::Tokyo, 2019,
         "01-01 01-02 01-03 01-14 02-11 03-21 04-29 04-30 05-01 05-02 05-03 05-06 07-15 08-12 09-16 09-23 10-14 "
         "10-22 11-04 12-31"},
        // A year HKEX has not published here: the fixed-date and Easter holidays alone.
        {C::HongKong, 2022, "04-15 04-18 05-02 07-01 12-26 12-27"},
        // Published years: the lunar holidays and the morning-only Lunar New Year's Eve too; the
        // fourth day of the Lunar New Year for a second day on a Sunday (2024), Ching Ming on a
        // Sunday kept after Easter Monday (2026).
        {C::HongKong, 2024,
         "01-01 02-09-240 02-12 02-13 03-29 04-01 04-04 05-01 05-15 06-10 07-01 09-18 10-01 10-11 12-24-240 12-25 "
         "12-26 12-31-240"},
        {C::HongKong, 2025,
         "01-01 01-28-240 01-29 01-30 01-31 04-04 04-18 04-21 05-01 05-05 07-01 10-01 10-07 10-29 12-24-240 12-25 "
         "12-26 12-31-240"},
        {C::HongKong, 2026,
         "01-01 02-16-240 02-17 02-18 02-19 04-03 04-06 04-07 05-01 05-25 06-19 07-01 10-01 10-19 12-24-240 12-25 "
         "12-31-240"},
        // Australia Day on a Sunday kept on the Monday, Anzac Day never; the day of mourning.
        {C::Sydney, 2022, "01-03 01-26 04-15 04-18 04-25 06-13 09-22 12-23-110 12-26 12-27 12-30-110"},
        {C::Sydney, 2025, "01-01 01-27 04-18 04-21 04-25 06-09 12-24-110 12-25 12-26 12-31-110"},
        {C::UsEquity, 2025,
         "01-01 01-20 02-17 04-18 05-26 06-19 07-03-180 07-04 09-01 11-27 11-28-180 12-24-180 12-25"},
    };
    for (const auto& y : years)
        EXPECT_EQ(weekdayHolidays(y.calendar, y.year).toStdString(), std::string(y.days))
            << int(y.calendar) << " " << y.year;
}

// Christmas Day and Easter Monday, the two days a trader checks first, on every calendar.
TEST(ExchangeCalendars, ChristmasAndEasterMondayFromTheRules) {
    using C = ExchangeCalendar;
    using S = HolidayStatus;
    const QDate christmas(2025, 12, 25), easterMonday(2026, 4, 6);
    const struct {
        ExchangeCalendar calendar;
        HolidayStatus christmas, easterMonday;
    } rows[] = {
        {C::UsEquity, S::Holiday, S::NotHoliday}, {C::London, S::Holiday, S::Holiday},
        {C::Xetra, S::Holiday, S::Holiday},       {C::Euronext, S::Holiday, S::Holiday},
        {C::Toronto, S::Holiday, S::NotHoliday},  {C::Tokyo, S::NotHoliday, S::NotHoliday},
        {C::HongKong, S::Holiday, S::Holiday},    {C::Sydney, S::Holiday, S::Holiday},
        {C::None, S::Unknown, S::Unknown},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(holidayStatus(r.calendar, civil(christmas)), r.christmas) << int(r.calendar);
        EXPECT_EQ(holidayStatus(r.calendar, civil(easterMonday)), r.easterMonday) << int(r.calendar);
    }
}

// What a calendar cannot decide it calls unknown: a weekday of Hong Kong, in a year whose lunar
// holidays it does not hold, that is none of its rule holidays, a year before the rules a calendar was written
// from, an impossible date.
TEST(ExchangeCalendars, WhatTheRulesCannotDecideIsUnknown) {
    using C = ExchangeCalendar;
    using S = HolidayStatus;
    const struct {
        ExchangeCalendar calendar;
        QDate date;
        HolidayStatus status;
    } rows[] = {
        {C::HongKong, QDate(2027, 2, 8), S::Unknown}, // the Lunar New Year of a year not published
        {C::HongKong, QDate(2023, 3, 10), S::Unknown},
        {C::HongKong, QDate(2026, 2, 17), S::Holiday}, // published: the Lunar New Year
        {C::HongKong, QDate(2026, 3, 10), S::NotHoliday},
        {C::London, QDate(2002, 6, 4), S::Unknown}, // before the rules start: the golden jubilee
        {C::Xetra, QDate(2014, 6, 9), S::Unknown},  // Whit Monday before Xetra traded it
        {C::Tokyo, QDate(2100, 1, 1), S::Unknown},  // past the equinox formula
        {C::Toronto, QDate(2007, 12, 25), S::Unknown},
        {C::London, QDate(2026, 3, 10), S::NotHoliday},
    };
    for (const auto& r : rows)
        EXPECT_EQ(holidayStatus(r.calendar, civil(r.date)), r.status)
            << int(r.calendar) << " " << r.date.toString(Qt::ISODate).toStdString();
    using namespace std::chrono;
    EXPECT_EQ(holidayStatus(C::London, 2025y / February / 30), S::Unknown);
    EXPECT_EQ(earlyCloseCut(C::None, 2025y / December / 24), 0);
}
