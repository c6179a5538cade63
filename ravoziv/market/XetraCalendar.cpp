// Xetra's calendar in Frankfurt: closed on New Year's Day, Good Friday, Easter Monday, Labour
// Day, and 24, 25, 26 and 31 December; Whit Monday and German Unity Day are trading days, as
// they have been since 2015. A holiday on a weekend moves nowhere.
#include "market/CalendarRules.h"
#include "market/ExchangeCalendars.h"

namespace quorvane::market::calendar {

namespace xetra {

using namespace std::chrono;

// Whit Monday became a Xetra trading day in 2015; the rules below hold from then on.
constexpr int kFirstYear = 2015;

} // namespace xetra

using namespace std::chrono;

HolidayStatus xetraHoliday(const year_month_day& date) {
    if (!date.ok() || int(date.year()) < xetra::kFirstYear)
        return HolidayStatus::Unknown;
    const month m = date.month();
    const day dd = date.day();
    const sys_days easter{easterSunday(int(date.year()))};
    const sys_days d{date};
    const bool fixed = (m == January && dd == day{1}) || (m == May && dd == day{1}) ||
                       (m == December && (dd == day{24} || dd == day{25} || dd == day{26} || dd == day{31}));
    return fixed || d == easter - days{2} || d == easter + days{1} ? HolidayStatus::Holiday : HolidayStatus::NotHoliday;
}

} // namespace quorvane::market::calendar
