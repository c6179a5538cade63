// Listed options expiration dates: the standard monthly expiration on the third Friday (the
// business day before it when that Friday is a market holiday), the quarterly months whose
// expiration is the "quad" one, and the VIX settlement on the Wednesday thirty days before the
// next month's standard expiration.
#pragma once

#include <chrono>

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

} // namespace quorvane
