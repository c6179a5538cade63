// The Australian Securities Exchange's calendar: New Year's Day, Australia Day, Good Friday,
// Easter Monday, Anzac Day, the King's (earlier the Queen's) Birthday on the second Monday of
// June, Christmas and Boxing Day, all but Anzac Day kept on the next weekday when they fall on a
// weekend, and the day of mourning of 2022; the last business days before Christmas and before
// the new year close at 14:10.
#include "market/CalendarRules.h"
#include "market/ExchangeCalendars.h"

namespace quorvane::market::calendar {

namespace sydney {

using namespace std::chrono;

constexpr int kFirstYear = 2000;

bool ruleHoliday(const year_month_day& date) {
    const year y = date.year();
    const sys_days d{date};
    const sys_days easter{easterSunday(int(y))};
    if (d == easter - days{2} || d == easter + days{1} || date == y / April / 25 ||
        d == sys_days{y / June / Monday[2]} || date == 2022y / September / 22)
        return true;
    return isHolidayOrSubstitute(d, {sys_days{y / January / 1}}) ||
           isHolidayOrSubstitute(d, {sys_days{y / January / 26}}) ||
           isHolidayOrSubstitute(d, {sys_days{y / December / 25}, sys_days{y / December / 26}});
}

bool closed(const year_month_day& date) { return int(date.year()) >= kFirstYear && ruleHoliday(date); }

} // namespace sydney

using namespace std::chrono;

HolidayStatus sydneyHoliday(const year_month_day& date) {
    if (!date.ok() || int(date.year()) < sydney::kFirstYear)
        return HolidayStatus::Unknown;
    return sydney::ruleHoliday(date) ? HolidayStatus::Holiday : HolidayStatus::NotHoliday;
}

int sydneyEarlyCut(const year_month_day& date) {
    if (!date.ok() || int(date.year()) < sydney::kFirstYear)
        return 0;
    // 16:00 to 14:10.
    constexpr int kCut = 110;
    const sys_days d{date};
    const year y = date.year();
    if (d == lastWeekdayBefore(sys_days{y / December / 25}, &sydney::closed) ||
        d == lastWeekdayBefore(sys_days{(y + years{1}) / January / 1}, &sydney::closed))
        return kCut;
    return 0;
}

} // namespace quorvane::market::calendar
