// US equity market full-day holidays by rule, and the session phase of a New York time.
#pragma once

#include "market/SessionClock.h"

#include <chrono>

namespace quorvane {

bool isUsMarketHoliday(int year, int month, int day);
bool isUsMarketHoliday(const std::chrono::year_month_day& date);
// The New York minute of day the US stock markets close at on a half day (13:00 on the day
// after Thanksgiving, and on 3 July and 24 December when they fall Monday to Thursday), else -1.
int usMarketEarlyCloseMinute(int year, int month, int day);
// The New York minute the US cash session closes at on a date: 13:00 on a half day, else 16:00
// (also for a date that is no date).
int usCashCloseMinute(const std::chrono::year_month_day& date);
// The US stock session's phase of a New York date and time: PhaseWeekend all Saturday and
// Sunday, PhaseHoliday on a US market holiday, else PhasePreMarket before 09:30, PhaseRegular to
// 16:00 (13:00 on a half day) and PhaseAfterHours from then on. weekday: 1 Monday .. 7 Sunday.
SessionPhase usEquityPhase(int year, int month, int day, int weekday, int hour, int minute);
// Whether the CME futures session trades at this New York time: closed on a US market holiday,
// all Saturday, Friday from 17:00, Sunday before 18:00 and in the daily halt from 17:00 to 17:59,
// Monday to Thursday. weekday: 1 Monday .. 7 Sunday.
bool usFuturesSessionOpen(int year, int month, int day, int weekday, int hour, int minute);

} // namespace quorvane
