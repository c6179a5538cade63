// Computed from <chrono> calendar types and the holiday rules of UsMarketCalendar; no table of
// dates.
#include "market/OptionsExpirations.h"

#include "market/FloorDiv.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"

#include <cmath>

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
    return newYorkInstant(day, usCashCloseMinute(date));
}

int newYorkDaysUntil(int64_t dateSec, int64_t nowMs) {
    return int(floorDiv(dateSec, 86400) - newYorkDayNumber(floorDiv(nowMs, 1000)));
}

int optionDaysToExpiry(int64_t expiryDateSec, int64_t nowMs) {
    if (expiryDateSec <= 0 || floorDiv(nowMs, 1000) >= optionExpiryCloseSec(expiryDateSec))
        return -1;
    return newYorkDaysUntil(expiryDateSec, nowMs);
}

double optionDaysLeftToClose(double daysToExpiry, int64_t nowMs) {
    // No listed option runs past a few years; a count beyond a century is a broken document.
    if (!(daysToExpiry >= 0.0) || daysToExpiry > 36500.0)
        return 0.0;
    // A count carried as 0.9999999 through a float still names tomorrow's date.
    const int64_t date = newYorkDayNumber(floorDiv(nowMs, 1000)) + int64_t(std::floor(daysToExpiry + 1e-9));
    return double(optionExpiryCloseSec(date * 86400) * 1000 - nowMs) / 86'400'000.0;
}

} // namespace quorvane
