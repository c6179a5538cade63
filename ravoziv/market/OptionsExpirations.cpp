// Computed from <chrono> calendar types and the holiday rules of UsMarketCalendar; no table of
// dates.
#include "market/OptionsExpirations.h"

#include "market/UsMarketCalendar.h"

namespace quorvane {
namespace {

using namespace std::chrono;

bool isBusinessDay(sys_days d) {
    const weekday w{d};
    return w != Saturday && w != Sunday && !isUsMarketHoliday(year_month_day{d});
}

// The day itself when the exchange is open, else the last business day before it.
sys_days onOrBeforeBusinessDay(sys_days d) {
    while (!isBusinessDay(d))
        d -= days{1};
    return d;
}

} // namespace

year_month_day thirdFriday(year_month month) { return year_month_day{sys_days{month / Friday[3]}}; }

year_month_day monthlyOptionsExpiration(year_month month) {
    return year_month_day{onOrBeforeBusinessDay(sys_days{thirdFriday(month)})};
}

bool isQuarterlyExpirationMonth(std::chrono::month month) {
    const unsigned m = unsigned(month);
    return m == 3 || m == 6 || m == 9 || m == 12;
}

year_month_day vixExpiration(year_month month) {
    const sys_days reference = sys_days{monthlyOptionsExpiration(month + months{1})};
    return year_month_day{onOrBeforeBusinessDay(reference - days{30})};
}

} // namespace quorvane
