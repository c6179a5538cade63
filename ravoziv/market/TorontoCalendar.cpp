// TMX's calendar for the Toronto Stock Exchange and TSX Venture: Ontario's statutory holidays
// and the Civic Holiday, a weekend New Year's Day, Canada Day, Christmas or Boxing Day kept on
// the next weekday; the National Day for Truth and Reconciliation is a trading day. On
// Christmas Eve the markets close at 13:00.
#include "market/CalendarRules.h"
#include "market/ExchangeCalendars.h"

namespace quorvane::market::calendar {

namespace toronto {

using namespace std::chrono;

// Family Day, the third Monday of February, has closed the exchange since 2008.
constexpr int kFirstYear = 2008;

} // namespace toronto

using namespace std::chrono;

HolidayStatus torontoHoliday(const year_month_day& date) {
    if (!date.ok() || int(date.year()) < toronto::kFirstYear)
        return HolidayStatus::Unknown;
    const year y = date.year();
    const sys_days d{date};
    const sys_days easter{easterSunday(int(y))};
    // Victoria Day: the Monday before 25 May.
    const sys_days may24{y / May / 24};
    const sys_days victoria = may24 - (weekday{may24} - Monday);
    const bool ruled = d == sys_days{y / February / Monday[3]} || d == easter - days{2} || d == victoria ||
                       d == sys_days{y / August / Monday[1]} || d == sys_days{y / September / Monday[1]} ||
                       d == sys_days{y / October / Monday[2]};
    const bool kept = isHolidayOrSubstitute(d, {sys_days{y / January / 1}}) ||
                      isHolidayOrSubstitute(d, {sys_days{y / July / 1}}) ||
                      isHolidayOrSubstitute(d, {sys_days{y / December / 25}, sys_days{y / December / 26}});
    return ruled || kept ? HolidayStatus::Holiday : HolidayStatus::NotHoliday;
}

int torontoEarlyCut(const year_month_day& date) {
    if (!date.ok() || int(date.year()) < toronto::kFirstYear)
        return 0;
    // 16:00 to 13:00.
    constexpr int kCut = 180;
    return date.month() == December && date.day() == day{24} && !isWeekend(sys_days{date}) ? kCut : 0;
}

} // namespace quorvane::market::calendar
