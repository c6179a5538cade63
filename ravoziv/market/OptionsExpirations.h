// Listed options expiration dates: the standard monthly expiration on the third Friday (the
// business day before it when that Friday is a market holiday), the quarterly months whose
// expiration is the "quad" one, and the VIX settlement on the Wednesday thirty days before the
// next month's standard expiration.
#pragma once

#include <chrono>
#include <cstdint>

namespace quorvane {

// The third Friday of the month, holiday or not.
std::chrono::year_month_day thirdFriday(std::chrono::year_month month);
// The standard monthly expiration: the third Friday, or the last business day before it when
// the exchange is closed that Friday.
std::chrono::year_month_day monthlyOptionsExpiration(std::chrono::year_month month);
// March, June, September and December, when index futures and options expire together.
bool isQuarterlyExpirationMonth(std::chrono::month month);
// The VIX settlement of a month's contract: thirty days before the standard expiration of the
// following month (counted from the business day before that third Friday when it is a
// holiday), moved to the business day before when that day is itself a holiday.
std::chrono::year_month_day vixExpiration(std::chrono::year_month month);

// The instant (epoch seconds) a listed option stops trading on its expiry date, the date given
// as its 00:00 UTC in epoch seconds, as a chain names it: the cash close in New York, 16:00, or
// 13:00 on a half day. 0 or less (no date) is handed back as it is.
int64_t optionExpiryCloseSec(int64_t expiryDateSec);
// Whole New York calendar days from the instant nowMs (ms since the epoch) to a date given as its
// 00:00 UTC in epoch seconds: 0 all that day in New York, below zero once it has gone by.
int newYorkDaysUntil(int64_t dateSec, int64_t nowMs);
// The days to expiry a trader reads (DTE): whole New York calendar days from the instant nowMs
// (ms since the epoch) to the expiry date, so 0 on the expiry day until its close and 1 all the
// evening and night before; -1 once the close has passed, or without a date.
int optionDaysToExpiry(int64_t expiryDateSec, int64_t nowMs);

} // namespace quorvane
