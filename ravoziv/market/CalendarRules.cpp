// The helpers the market calendars share; see CalendarRules.h.
#include "market/CalendarRules.h"

#include <algorithm>
#include <vector>

namespace quorvane::market::calendar {

using namespace std::chrono;

year_month_day easterSunday(int y) {
    // The anonymous Gregorian computus.
    const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    // For 2024, h is 4, l is 5 and m is 0, so the sum is 123: 123 / 31 gives month 3 and 123 % 31
    // + 1 gives day 31, Easter on 31 March.
    const unsigned monthNumber = static_cast<unsigned>((h + l - 7 * m + 114) / 31);
    const unsigned dayNumber = static_cast<unsigned>((h + l - 7 * m + 114) % 31 + 1);
    return year{y} / month{monthNumber} / day{dayNumber};
}

bool isWeekend(sys_days day) {
    const weekday w{day};
    return w == Saturday || w == Sunday;
}

bool isHolidayOrSubstitute(sys_days day, std::initializer_list<sys_days> holidays) {
    std::vector<sys_days> taken;
    for (const sys_days h : holidays)
        if (!isWeekend(h))
            taken.push_back(h);
    for (const sys_days h : holidays) {
        if (!isWeekend(h))
            continue;
        sys_days moved = h + days{1};
        while (isWeekend(moved) || std::find(taken.begin(), taken.end(), moved) != taken.end())
            moved += days{1};
        taken.push_back(moved);
    }
    // Only weekdays ever enter the list, so a weekend holiday's own date answers false.
    return std::find(taken.begin(), taken.end(), day) != taken.end();
}

// The search starts a day earlier, so `day` itself is never the answer. `holiday` is asked about
// weekdays only and must leave one open, or the loop would not end.
sys_days lastWeekdayBefore(sys_days day, bool (*holiday)(const year_month_day&)) {
    sys_days d = day - days{1};
    while (isWeekend(d) || holiday(year_month_day{d}))
        d -= days{1};
    return d;
}

} // namespace quorvane::market::calendar
