// The calendars behind one enum; see ExchangeCalendars.h. Each market's rules are in its own
// file (LondonCalendar.cpp, ...); the US stock markets' are UsMarketCalendar's.
#include "market/ExchangeCalendars.h"

#include "market/CalendarRules.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"

namespace quorvane::market {

namespace {

using namespace std::chrono;

// Answers the holiday and early-close questions by finding the calendar's row in one constant
// table and calling that row's function pointer. Both public functions test the date with ok()
// before the call, so the US adapters here convert its parts without testing again. A calendar
// without a row, as None is, gets Unknown and a cut of 0.
HolidayStatus usHoliday(const year_month_day& date) {
    return isUsMarketHoliday(date) ? HolidayStatus::Holiday : HolidayStatus::NotHoliday;
}

int usEarlyCut(const year_month_day& date) {
    const int close =
        usMarketEarlyCloseMinute(int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())));
    // A negative close minute means no early close; a close three hours before the regular one
    // gives 180.
    return close >= 0 ? kRegularCloseMinute - close : 0;
}

int noEarlyClose(const year_month_day&) { return 0; }

struct CalendarRow {
    ExchangeCalendar calendar;
    HolidayStatus (*holiday)(const year_month_day&);
    int (*earlyCut)(const year_month_day&);
};

// An enum value left out of this table still compiles, and both lookups then treat it as having no
// calendar. Xetra and Tokyo share noEarlyClose, so their cut is 0 on every date.
constexpr CalendarRow kCalendars[] = {
    {ExchangeCalendar::UsEquity, &usHoliday, &usEarlyCut},
    {ExchangeCalendar::London, &calendar::londonHoliday, &calendar::londonEarlyCut},
    {ExchangeCalendar::Xetra, &calendar::xetraHoliday, &noEarlyClose},
    {ExchangeCalendar::Euronext, &calendar::euronextHoliday, &calendar::euronextEarlyCut},
    {ExchangeCalendar::Toronto, &calendar::torontoHoliday, &calendar::torontoEarlyCut},
    {ExchangeCalendar::Tokyo, &calendar::tokyoHoliday, &noEarlyClose},
    {ExchangeCalendar::HongKong, &calendar::hongKongHoliday, &calendar::hongKongEarlyCut},
    {ExchangeCalendar::Sydney, &calendar::sydneyHoliday, &calendar::sydneyEarlyCut},
};

const CalendarRow* rowOf(ExchangeCalendar calendar) {
    for (const CalendarRow& row : kCalendars)
        if (row.calendar == calendar)
            return &row;
    return nullptr;
}

} // namespace

HolidayStatus holidayStatus(ExchangeCalendar calendar, const year_month_day& date) {
    const CalendarRow* row = rowOf(calendar);
    return row && date.ok() ? row->holiday(date) : HolidayStatus::Unknown;
}

int earlyCloseCut(ExchangeCalendar calendar, const year_month_day& date) {
    const CalendarRow* row = rowOf(calendar);
    // A 0 may also stand for an invalid date or a calendar without a row; holidayStatus tells
    // those apart.
    return row && date.ok() ? row->earlyCut(date) : 0;
}

} // namespace quorvane::market
