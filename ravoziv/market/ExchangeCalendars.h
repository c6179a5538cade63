// The holiday calendars of the exchanges the terminal knows by their published rules, one per
// market under one enum (the US stock markets' is UsMarketCalendar.h): whether a date is a
// holiday, and how much earlier a half day closes. Where the terminal has no calendar, or the
// rules cannot decide a date (a year before the rules it was written from, a holiday that
// follows the lunar calendar), it says the day is unknown rather than a trading day.
#pragma once

#include <chrono>

namespace quorvane::market {

enum class ExchangeCalendar : unsigned char {
    None,     // no calendar: every listed weekday is only a weekday
    UsEquity, // NYSE, Nasdaq, Cboe
    London,   // London Stock Exchange
    Xetra,    // Deutsche Boerse's Xetra in Frankfurt
    Euronext, // the harmonised calendar of Euronext Paris, Amsterdam, Brussels and Lisbon
    Toronto,  // TMX: the Toronto Stock Exchange and TSX Venture
    Tokyo,    // Japan Exchange Group's Tokyo Stock Exchange
    HongKong, // HKEX: its rule holidays, and the lunar ones of the years it has published
    Sydney,   // the Australian Securities Exchange
};

enum class HolidayStatus : unsigned char { NotHoliday, Holiday, Unknown };

HolidayStatus holidayStatus(ExchangeCalendar calendar, const std::chrono::year_month_day& date);
// The minutes by which the day's last close comes early on a half day (the US markets' 13:00
// close is 180 minutes before 16:00), 0 on a full day and where the calendar does not know.
int earlyCloseCut(ExchangeCalendar calendar, const std::chrono::year_month_day& date);

} // namespace quorvane::market
