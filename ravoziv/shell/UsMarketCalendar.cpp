// Holiday rules computed arithmetically for any Gregorian year; no table of dates.
#include "shell/UsMarketCalendar.h"

namespace quorvane {
namespace {

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    // Indexed with m - 1, so the month must already be 1..12.
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// 0 = Sunday .. 6 = Saturday (Sakamoto's method on the Gregorian calendar).
int weekday(int y, int m, int d) {
    static constexpr int kT[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, because a leap day affects weekdays only
    // from March on.
    if (m < 3)
        y -= 1;
    const int w = (y + y / 4 - y / 100 + y / 400 + kT[m - 1] + d) % 7;
    return w < 0 ? w + 7 : w;
}

// Day of month of the n-th given weekday (n >= 1).
int nthWeekday(int y, int m, int wd, int n) {
    const int first = weekday(y, m, 1);
    // Thanksgiving 2024: 1 November is a Friday (5), so 1 + (4 - 5 + 7) % 7 + 21 = 28.
    return 1 + (wd - first + 7) % 7 + (n - 1) * 7;
}

int lastWeekday(int y, int m, int wd) {
    const int last = daysInMonth(y, m);
    // Steps back from the month's end: 31 May 2024 is a Friday, 4 days past Monday, which gives
    // the 27th.
    return last - (weekday(y, m, last) - wd + 7) % 7;
}

// Observed date of a fixed holiday: Saturday moves to Friday, Sunday to Monday.
bool observedFixed(int y, int m, int d, int hm, int hd) {
    // 19 June 2021 is a Saturday, so only the 18th matches. The shifted day must stay inside the
    // same month, which holds for the 19th, 4th and 25th used here.
    const int w = weekday(y, hm, hd);
    if (w == 6)
        return m == hm && d == hd - 1;
    if (w == 0)
        return m == hm && d == hd + 1;
    return m == hm && d == hd;
}

// Integer-only computation of Gregorian Easter. For 2018, h = 10, l = 0 and m = 0, so the sum is
// 124: month 4, day 1.
void easterSunday(int y, int& month, int& day) {
    const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    month = (h + l - 7 * m + 114) / 31;
    day = (h + l - 7 * m + 114) % 31 + 1;
}

} // namespace

bool isUsMarketHoliday(int year, int month, int day) {
    // The month is tested first, since daysInMonth() would otherwise read outside its table.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return false;
    switch (month) {
    case 1: {
        const int w = weekday(year, 1, 1);
        // New Year's Day on a Sunday moves to Monday the 2nd. On a Saturday it gives no holiday at
        // all, so observedFixed() doesn't fit here.
        if ((w != 0 && w != 6 && day == 1) || (w == 0 && day == 2))
            return true;
        return day == nthWeekday(year, 1, 1, 3);
    }
    case 2:
        return day == nthWeekday(year, 2, 1, 3);
    case 3:
    case 4: {
        int em = 0, ed = 0;
        easterSunday(year, em, ed);
        // Good Friday is two days before Easter and may fall in March: Easter on 1 April 2018
        // gives day -1, which becomes 30 March.
        int gm = em, gd = ed - 2;
        if (gd < 1) {
            gm = 3;
            gd += 31;
        }
        return month == gm && day == gd;
    }
    case 5:
        return day == lastWeekday(year, 5, 1);
    case 6:
        return year >= 2021 && observedFixed(year, month, day, 6, 19);
    case 7:
        return observedFixed(year, month, day, 7, 4);
    case 9:
        return day == nthWeekday(year, 9, 1, 1);
    case 11:
        return day == nthWeekday(year, 11, 4, 4);
    case 12:
        return observedFixed(year, month, day, 12, 25);
    default:
        return false;
    }
}

// Here weekday counts Monday as 1 and Sunday as 7, unlike the helper above; a Sunday passed as 0
// would pass for a working day. Hour and minute are used as given, with no time zone conversion.
int usEquityPhase(int year, int month, int day, int weekday, int hour, int minute) {
    if (weekday > 5)
        return UsWeekend;
    if (isUsMarketHoliday(year, month, day))
        return UsHoliday;
    // Minutes since midnight: 570 is 9:30 and 960 is 16:00. Each bound belongs to the later phase,
    // so 9:30 is already regular and 16:00 already after the close.
    const int m = hour * 60 + minute;
    if (m < 570)
        return UsBeforeOpen;
    if (m < 960)
        return UsRegular;
    return UsAfterClose;
}

} // namespace quorvane
