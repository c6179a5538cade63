// The London Stock Exchange's calendar: England's bank holidays with their weekend substitutes,
// the one-off closures proclaimed since 2011, and the 12:30 close on the last business days
// before Christmas and before the new year.
#include "market/CalendarRules.h"
#include "market/ExchangeCalendars.h"

#include <algorithm>
#include <iterator>

namespace quorvane::market::calendar {

namespace london {

using namespace std::chrono;

// The first year after the last one-off closure the terminal does not list (the 2002 jubilee).
constexpr int kFirstYear = 2003;

// Closures proclaimed for a single year, and the bank holidays they moved.
constexpr year_month_day kProclaimed[] = {
    2011y / April / 29,     // the royal wedding
    2012y / June / 4,       // the spring bank holiday, moved for the diamond jubilee
    2012y / June / 5,       // the diamond jubilee
    2020y / May / 8,        // the early May bank holiday, moved to VE day
    2022y / June / 2,       // the spring bank holiday, moved for the platinum jubilee
    2022y / June / 3,       // the platinum jubilee
    2022y / September / 19, // the state funeral of Queen Elizabeth II
    2023y / May / 8,        // the coronation of King Charles III
};
constexpr year_month_day kMoved[] = {2012y / May / 28, 2020y / May / 4, 2022y / May / 30};

bool ruleHoliday(const year_month_day& date) {
    const year y = date.year();
    const sys_days d{date};
    if (std::find(std::begin(kMoved), std::end(kMoved), date) != std::end(kMoved))
        return false;
    if (std::find(std::begin(kProclaimed), std::end(kProclaimed), date) != std::end(kProclaimed))
        return true;
    const sys_days easter{easterSunday(int(y))};
    if (d == easter - days{2} || d == easter + days{1})
        return true;
    if (d == sys_days{y / May / Monday[1]} || d == sys_days{y / May / Monday[last]} ||
        d == sys_days{y / August / Monday[last]})
        return true;
    return isHolidayOrSubstitute(d, {sys_days{y / January / 1}}) ||
           isHolidayOrSubstitute(d, {sys_days{y / December / 25}, sys_days{y / December / 26}});
}

bool closed(const year_month_day& date) { return int(date.year()) >= kFirstYear && ruleHoliday(date); }

} // namespace london

using namespace std::chrono;

HolidayStatus londonHoliday(const year_month_day& date) {
    if (!date.ok() || int(date.year()) < london::kFirstYear)
        return HolidayStatus::Unknown;
    return london::ruleHoliday(date) ? HolidayStatus::Holiday : HolidayStatus::NotHoliday;
}

int londonEarlyCut(const year_month_day& date) {
    if (!date.ok() || int(date.year()) < london::kFirstYear)
        return 0;
    // 16:30 to 12:30.
    constexpr int kCut = 240;
    const sys_days d{date};
    const year y = date.year();
    if (d == lastWeekdayBefore(sys_days{y / December / 25}, &london::closed) ||
        d == lastWeekdayBefore(sys_days{(y + years{1}) / January / 1}, &london::closed))
        return kCut;
    return 0;
}

} // namespace quorvane::market::calendar
