// The Tokyo Stock Exchange's calendar: closed from 31 December to 3 January and on Japan's
// national holidays, with the substitute for one on a Sunday (the next day that is none) and the
// citizens' holiday between two of them; the equinox days come from the observatory's formula,
// and the holidays moved for the enthronement (2019) and the Olympic Games (2020, 2021) are
// those years' own.
#include "market/CalendarRules.h"
#include "market/ExchangeCalendars.h"

#include <cmath>

namespace quorvane::market::calendar {

namespace tokyo {

using namespace std::chrono;

// Greenery Day on 4 May and today's substitute rule since 2007; the equinox formula to 2099.
constexpr int kFirstYear = 2007;
constexpr int kLastYear = 2099;

// The observatory's approximation of the equinox days, exact over 1980-2099.
unsigned equinoxDay(int y, double base) {
    const int n = y - 1980;
    return unsigned(std::floor(base + 0.242194 * n - std::floor(n / 4.0)));
}

bool nationalHoliday(const year_month_day& date) {
    const int yn = int(date.year());
    const year y = date.year();
    const sys_days d{date};
    const month m = date.month();
    const unsigned dd = unsigned(date.day());
    const auto is = [&](month mm, unsigned n) { return m == mm && dd == n; };
    if (is(January, 1) || is(February, 11) || is(April, 29) || is(May, 3) || is(May, 4) || is(May, 5) ||
        is(November, 3) || is(November, 23))
        return true;
    if ((yn >= 2020 && is(February, 23)) || (yn <= 2018 && is(December, 23)))
        return true;
    if (is(March, equinoxDay(yn, 20.8431)) || is(September, equinoxDay(yn, 23.2488)))
        return true;
    // The enthronement's holidays.
    if (yn == 2019 && (is(April, 30) || is(May, 1) || is(May, 2) || is(October, 22)))
        return true;
    if (d == sys_days{y / January / Monday[2]} || d == sys_days{y / September / Monday[3]})
        return true;
    // Marine Day, Mountain Day and Sports Day, moved for the Olympic Games.
    if (yn == 2020)
        return is(July, 23) || is(July, 24) || is(August, 10);
    if (yn == 2021)
        return is(July, 22) || is(July, 23) || is(August, 8);
    return d == sys_days{y / July / Monday[3]} || d == sys_days{y / October / Monday[2]} ||
           (yn >= 2016 && is(August, 11));
}

bool japanHoliday(const year_month_day& date) {
    if (nationalHoliday(date))
        return true;
    const sys_days d{date};
    // A day between two national holidays is one too.
    if (nationalHoliday(year_month_day{d - days{1}}) && nationalHoliday(year_month_day{d + days{1}}))
        return true;
    // The substitute: the first day after a Sunday holiday and the holidays that follow it.
    for (sys_days back = d - days{1}; nationalHoliday(year_month_day{back}); back -= days{1})
        if (weekday{back} == Sunday)
            return true;
    return false;
}

} // namespace tokyo

using namespace std::chrono;

HolidayStatus tokyoHoliday(const year_month_day& date) {
    if (!date.ok() || int(date.year()) < tokyo::kFirstYear || int(date.year()) > tokyo::kLastYear)
        return HolidayStatus::Unknown;
    const month m = date.month();
    const unsigned dd = unsigned(date.day());
    // The exchange's own year-end closure.
    if ((m == January && dd <= 3) || (m == December && dd == 31))
        return HolidayStatus::Holiday;
    return tokyo::japanHoliday(date) ? HolidayStatus::Holiday : HolidayStatus::NotHoliday;
}

} // namespace quorvane::market::calendar
