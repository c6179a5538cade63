// What the exchange calendars share, and each market's own rules in a file of its own: Easter,
// the weekday a weekend holiday moves to, and the holiday and half-day rule of every market the
// terminal has a calendar for (ExchangeCalendars.h is how the rest of the terminal asks them).
#pragma once

#include <chrono>
#include <initializer_list>

namespace quorvane::market {

enum class HolidayStatus : unsigned char;

namespace calendar {

// Easter Sunday of a Gregorian year.
std::chrono::year_month_day easterSunday(int year);
bool isWeekend(std::chrono::sys_days day);
// Whether `day` is one of `holidays` on a weekday, or the weekday a weekend one moves to: the
// weekday ones are kept first, then each weekend one in the list's order takes the first weekday
// after it that none of them holds (Christmas on a Saturday is kept on Monday the 27th and Boxing
// Day on Tuesday the 28th; on a Sunday Boxing Day keeps Monday and Christmas takes Tuesday).
bool isHolidayOrSubstitute(std::chrono::sys_days day, std::initializer_list<std::chrono::sys_days> holidays);
// The last weekday before `day` that `holiday` does not close.
std::chrono::sys_days lastWeekdayBefore(std::chrono::sys_days day, bool (*holiday)(const std::chrono::year_month_day&));

// Each market's full-day holidays and its half days (the minutes by which the day's last close
// comes early, 0 for a full day). A status of Unknown is a day the rules cannot decide.
HolidayStatus londonHoliday(const std::chrono::year_month_day& date);
int londonEarlyCut(const std::chrono::year_month_day& date);
HolidayStatus xetraHoliday(const std::chrono::year_month_day& date);
HolidayStatus euronextHoliday(const std::chrono::year_month_day& date);
int euronextEarlyCut(const std::chrono::year_month_day& date);
HolidayStatus torontoHoliday(const std::chrono::year_month_day& date);
int torontoEarlyCut(const std::chrono::year_month_day& date);
HolidayStatus tokyoHoliday(const std::chrono::year_month_day& date);
HolidayStatus hongKongHoliday(const std::chrono::year_month_day& date);
int hongKongEarlyCut(const std::chrono::year_month_day& date);
HolidayStatus sydneyHoliday(const std::chrono::year_month_day& date);
int sydneyEarlyCut(const std::chrono::year_month_day& date);

} // namespace calendar
} // namespace quorvane::market
