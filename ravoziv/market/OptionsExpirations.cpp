// Computed from <chrono> calendar types and the holiday rules of UsMarketCalendar; no table of
// dates.
#include "market/OptionsExpirations.h"

#include "market/FloorDiv.h"
#include "market/SessionClock.h"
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

int64_t optionExpiryCloseSec(int64_t expiryDateSec) {
    if (expiryDateSec <= 0)
        return expiryDateSec;
    const int64_t day = floorDiv(expiryDateSec, 86400);
    const year_month_day date{sys_days{days{day}}};
    const int early =
        usMarketEarlyCloseMinute(int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())));
    return newYorkInstant(day, early >= 0 ? early : kRegularCloseMinute);
}

int newYorkDaysUntil(int64_t dateSec, int64_t nowMs) {
    return int(floorDiv(dateSec, 86400) - newYorkDayNumber(floorDiv(nowMs, 1000)));
}

int optionDaysToExpiry(int64_t expiryDateSec, int64_t nowMs) {
    if (expiryDateSec <= 0 || floorDiv(nowMs, 1000) >= optionExpiryCloseSec(expiryDateSec))
        return -1;
    return newYorkDaysUntil(expiryDateSec, nowMs);
}

} // namespace quorvane
