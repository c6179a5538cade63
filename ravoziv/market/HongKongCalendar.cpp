// HKEX's calendar: its fixed-date and Easter holidays by rule, a Sunday one kept on the next day,
// the morning-only sessions of Christmas Eve and New Year's Eve; and for the years HKEX has
// published, the lunar holidays (the Lunar New Year, Ching Ming, Buddha's Birthday, Tuen Ng, the
// day after Mid-Autumn, Chung Yeung) with the morning-only Lunar New Year's Eve, as published. A
// weekday of any other year that no rule decides is unknown, never a certain trading day.
#include "market/CalendarRules.h"
#include "market/ExchangeCalendars.h"

#include <array>

namespace quorvane::market::calendar {

namespace hongkong {

using namespace std::chrono;

constexpr int kFirstYear = 2000;

// The weekday closures and the morning-only eve of one published year, beyond the rule holidays.
struct PublishedYear {
    int year;
    std::array<month_day, 8> lunarClosures; // unused places stay empty
    month_day lunarNewYearsEve;             // a morning session only; empty on a weekend
};

constexpr PublishedYear kPublished[] = {
    {2024,
     {February / 12, February / 13, April / 4, May / 15, June / 10, September / 18, October / 11},
     February / 9},
    {2025,
     {January / 29, January / 30, January / 31, April / 4, May / 5, October / 7, October / 29},
     January / 28},
    // Ching Ming on a Sunday, kept after Easter Monday; Buddha's Birthday and Chung Yeung on
    // Sundays; the day after Mid-Autumn a Saturday.
    {2026,
     {February / 17, February / 18, February / 19, April / 7, May / 25, June / 19, October / 19},
     February / 16},
};

const PublishedYear* publishedYear(year y) {
    for (const PublishedYear& p : kPublished)
        if (year{p.year} == y)
            return &p;
    return nullptr;
}

// A general holiday on a Sunday is kept on the next day.
bool keptOn(sys_days d, sys_days holiday) { return d == holiday + days{weekday{holiday} == Sunday ? 1 : 0}; }

bool knownHoliday(const year_month_day& date) {
    const year y = date.year();
    const sys_days d{date};
    if (isGoodFridayOrEasterMonday(d))
        return true;
    for (const sys_days h :
         {sys_days{y / January / 1}, sys_days{y / May / 1}, sys_days{y / July / 1}, sys_days{y / October / 1}})
        if (keptOn(d, h))
            return true;
    // Christmas Day and the first weekday after it (Saturday is a weekday in Hong Kong): on a
    // Sunday Christmas is kept on the 27th, after the 26th.
    const sys_days christmas{y / December / 25};
    const weekday w{christmas};
    if (w == Sunday)
        return d == christmas + days{1} || d == christmas + days{2};
    return d == christmas || d == christmas + days{w == Saturday ? 2 : 1};
}

} // namespace hongkong

using namespace std::chrono;

HolidayStatus hongKongHoliday(const year_month_day& date) {
    if (!date.ok() || int(date.year()) < hongkong::kFirstYear)
        return HolidayStatus::Unknown;
    if (hongkong::knownHoliday(date))
        return HolidayStatus::Holiday;
    const hongkong::PublishedYear* published = hongkong::publishedYear(date.year());
    if (!published)
        return HolidayStatus::Unknown;
    const month_day md = date.month() / date.day();
    for (const month_day& closure : published->lunarClosures)
        if (closure.ok() && closure == md)
            return HolidayStatus::Holiday;
    return HolidayStatus::NotHoliday;
}

int hongKongEarlyCut(const year_month_day& date) {
    if (!date.ok() || int(date.year()) < hongkong::kFirstYear || isWeekend(sys_days{date}))
        return 0;
    // The morning session alone: 16:00 to 12:00.
    constexpr int kCut = 240;
    if (date.month() == December)
        return date.day() == day{24} || date.day() == day{31} ? kCut : 0;
    const hongkong::PublishedYear* published = hongkong::publishedYear(date.year());
    return published && published->lunarNewYearsEve == date.month() / date.day() ? kCut : 0;
}

} // namespace quorvane::market::calendar
