// The harmonised calendar of Euronext's cash markets in Paris, Amsterdam, Brussels and Lisbon:
// closed on New Year's Day, Good Friday, Easter Monday, Labour Day, Christmas Day and Boxing
// Day, a weekend one moving nowhere; on 24 and 31 December the markets close at 14:05 CET.
#include "market/CalendarRules.h"
#include "market/ExchangeCalendars.h"

namespace quorvane::market::calendar {

namespace euronext {

using namespace std::chrono;

// The common calendar since Lisbon joined the others.
constexpr int kFirstYear = 2002;

} // namespace euronext

using namespace std::chrono;

HolidayStatus euronextHoliday(const year_month_day& date) {
    if (!date.ok() || int(date.year()) < euronext::kFirstYear)
        return HolidayStatus::Unknown;
    const month m = date.month();
    const day dd = date.day();
    const sys_days easter{easterSunday(int(date.year()))};
    const sys_days d{date};
    const bool fixed = (m == January && dd == day{1}) || (m == May && dd == day{1}) ||
                       (m == December && (dd == day{25} || dd == day{26}));
    return fixed || d == easter - days{2} || d == easter + days{1} ? HolidayStatus::Holiday : HolidayStatus::NotHoliday;
}

int euronextEarlyCut(const year_month_day& date) {
    if (!date.ok() || int(date.year()) < euronext::kFirstYear || date.month() != December)
        return 0;
    // 17:30 to 14:05 in Paris; the same 3 h 25 min earlier on Lisbon's own clock.
    constexpr int kCut = 205;
    return (date.day() == day{24} || date.day() == day{31}) && !isWeekend(sys_days{date}) ? kCut : 0;
}

} // namespace quorvane::market::calendar
