// US equity market full-day holidays by rule, and the session phase of a New York time.
#pragma once

#include <chrono>

namespace quorvane {

enum UsEquityPhase : int {
    UsRegular = 0,
    UsBeforeOpen = 1,
    UsAfterClose = 2,
    UsWeekend = 3,
    UsHoliday = 4,
};

bool isUsMarketHoliday(int year, int month, int day);
bool isUsMarketHoliday(const std::chrono::year_month_day& date);
// weekday: 1 Monday .. 7 Sunday; hour and minute in New York local time.
int usEquityPhase(int year, int month, int day, int weekday, int hour, int minute);

} // namespace quorvane
