// HKEX's calendar as far as rules decide it: its fixed-date and Easter holidays, a Sunday one
// kept on the next day, and the morning-only sessions of Christmas Eve and New Year's Eve. The
// lunar holidays (the Lunar New Year, Ching Ming, Buddha's Birthday, Tuen Ng, the day after
// Mid-Autumn, Chung Yeung) and the typhoon and rainstorm closures follow no such rule, so every
// other weekday is unknown, never a certain trading day.
#include "market/CalendarRules.h"
#include "market/ExchangeCalendars.h"

namespace quorvane::market::calendar {

namespace hongkong {

using namespace std::chrono;

constexpr int kFirstYear = 2000;

// A general holiday on a Sunday is kept on the next day.
bool keptOn(sys_days d, sys_days holiday) { return d == holiday + days{weekday{holiday} == Sunday ? 1 : 0}; }

bool knownHoliday(const year_month_day& date) {
    const year y = date.year();
    const sys_days d{date};
    const sys_days easter{easterSunday(int(y))};
    if (d == easter - days{2} || d == easter + days{1})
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
    return hongkong::knownHoliday(date) ? HolidayStatus::Holiday : HolidayStatus::Unknown;
}

int hongKongEarlyCut(const year_month_day& date) {
    if (!date.ok() || int(date.year()) < hongkong::kFirstYear || date.month() != December)
        return 0;
    // The morning session alone: 16:00 to 12:00.
    constexpr int kCut = 240;
    return (date.day() == day{24} || date.day() == day{31}) && !isWeekend(sys_days{date}) ? kCut : 0;
}

} // namespace quorvane::market::calendar
