// Holiday rules computed for any Gregorian year from the calendar types of <chrono>; no table
// of dates.
#include "market/UsMarketCalendar.h"

#include "market/CalendarRules.h"
#include "market/SessionClock.h"

#include <chrono>

namespace quorvane {
namespace {

using namespace std::chrono;

// Observed date of a fixed holiday: Saturday moves to Friday, Sunday to Monday.
sys_days observed(year_month_day date) {
    const sys_days day{date};
    const weekday w{day};
    if (w == Saturday)
        return day - days{1};
    if (w == Sunday)
        return day + days{1};
    return day;
}

} // namespace

bool isUsMarketHoliday(const year_month_day& date) {
    return date.ok() && isUsMarketHoliday(static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                                          static_cast<int>(unsigned(date.day())));
}

bool isUsMarketHoliday(int yearNumber, int monthNumber, int dayNumber) {
    if (monthNumber < 1 || monthNumber > 12 || dayNumber < 1 || dayNumber > 31)
        return false;
    const year y{yearNumber};
    const year_month_day date = y / month{static_cast<unsigned>(monthNumber)} / day{static_cast<unsigned>(dayNumber)};
    if (!date.ok())
        return false;
    const sys_days d{date};
    // New Year's Day falling on a Saturday is not observed on the Friday before.
    const sys_days newYear{y / January / 1};
    if (weekday{newYear} != Saturday && d == observed(y / January / 1))
        return true;
    if (d == sys_days{y / January / Monday[3]} || d == sys_days{y / February / Monday[3]})
        return true;
    if (d == sys_days{market::calendar::easterSunday(yearNumber)} - days{2})
        return true;
    if (d == sys_days{y / May / Monday[last]})
        return true;
    if (yearNumber >= 2021 && d == observed(y / June / 19))
        return true;
    if (d == observed(y / July / 4) || d == sys_days{y / September / Monday[1]})
        return true;
    if (d == sys_days{y / November / Thursday[4]})
        return true;
    // Christmas on a Saturday is observed on Friday 24 December of the same year.
    return d == observed(y / December / 25);
}

int usMarketEarlyCloseMinute(int yearNumber, int monthNumber, int dayNumber) {
    if (monthNumber < 1 || monthNumber > 12 || dayNumber < 1 || dayNumber > 31)
        return -1;
    const year y{yearNumber};
    const year_month_day date = y / month{static_cast<unsigned>(monthNumber)} / day{static_cast<unsigned>(dayNumber)};
    if (!date.ok())
        return -1;
    const sys_days d{date};
    constexpr int kHalfDayClose = 13 * 60;
    if (d == sys_days{y / November / Thursday[4]} + days{1})
        return kHalfDayClose;
    // On a Friday the 3rd or the 24th is the holiday observed for a Saturday 4th or 25th.
    const unsigned w = weekday{d}.iso_encoding();
    if (((monthNumber == 7 && dayNumber == 3) || (monthNumber == 12 && dayNumber == 24)) && w <= 4)
        return kHalfDayClose;
    return -1;
}

int usCashCloseMinute(const year_month_day& date) {
    const int early = date.ok() ? usMarketEarlyCloseMinute(int(date.year()), int(unsigned(date.month())),
                                                           int(unsigned(date.day())))
                                : -1;
    return early >= 0 ? early : kRegularCloseMinute;
}

SessionPhase usEquityPhase(int year, int month, int day, int weekday, int hour, int minute) {
    if (weekday > 5)
        return PhaseWeekend;
    if (isUsMarketHoliday(year, month, day))
        return PhaseHoliday;
    const int m = hour * 60 + minute;
    if (m < kRegularOpenMinute)
        return PhasePreMarket;
    if (m < usCashCloseMinute(std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                              std::chrono::day{static_cast<unsigned>(day)}))
        return PhaseRegular;
    return PhaseAfterHours;
}

bool usFuturesSessionOpen(int year, int month, int day, int weekday, int hour, int minute) {
    if (isUsMarketHoliday(year, month, day) || weekday == 6)
        return false;
    const int m = hour * 60 + minute;
    if (weekday == 5)
        return m < kFuturesBreakMinute;
    if (weekday == 7)
        return m >= kFuturesReopenMinute;
    return m < kFuturesBreakMinute || m >= kFuturesReopenMinute;
}

} // namespace quorvane
