// The world's main stock exchanges with their regular sessions and trading weekdays, each in
// its own IANA zone, and whether one is trading at an instant with the real time to its next
// open or close. An exchange with a calendar of the market vocabulary (ExchangeCalendars.h)
// keeps its holidays and half days; of the others the terminal knows the hours alone, and says
// so rather than call a listed weekday a trading day.
#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <vector>

#include "market/ExchangeCalendars.h"

namespace quorvane::market {

struct ExchangeDef {
    const char* name; // full name (Latin-1)
    const char* city; // the label the map shows, and the key its panel merges rows by
    const char* zone; // IANA zone identifier
    double lat, lon;
    int open, close;   // minutes after local midnight; open inclusive, close exclusive
    int open2, close2; // an afternoon session after a midday break, -1 for none
    unsigned weekdays; // bit d-1 for weekday d (1 Monday .. 7 Sunday)
    ExchangeCalendar calendar = ExchangeCalendar::None;
};

inline constexpr unsigned kMondayToFriday = 31;
inline constexpr unsigned kSundayToThursday = 79;

// The 57 exchanges, west to east.
const std::vector<ExchangeDef>& worldExchanges();
// The zone of row `row` of the table, made once for the life of the program.
const QTimeZone& worldExchangeZone(size_t row);

struct SessionStatus {
    bool known = false;       // the zone is valid on this system
    bool open = false;        // in a session at the instant, on a day no known holiday closes
    int minutesToChange = -1; // whole minutes to the next close (open) or open (closed); -1 none
    bool nextIsOpen = true;   // the next change opens the exchange
    // The exchange's calendar decides the day: false on a listed weekday of an exchange whose
    // holidays the terminal does not know, where `open` is only its regular hours.
    bool holidaysKnown = false;
    // Every day up to the next change is one the calendar decides: false when the countdown is
    // only the regular hours' (an exchange without a calendar, a day it cannot decide).
    bool changeKnown = false;

    // Trading now for all the terminal knows: in a session on a day its calendar keeps open.
    bool openForCertain() const { return known && open && holidaysKnown; }
    // In the regular hours of a listed weekday whose holidays the terminal does not know.
    bool inHoursHolidaysUnknown() const { return known && open && !holidaysKnown; }
};

// The status at `at` (seconds dropped). The countdown is the real time to the next change as
// an instant in the exchange's zone, so a weekend over a clock change counts the hour it loses
// or gains. An invalid zone gives an unknown status.
SessionStatus exchangeStatus(const ExchangeDef& def, const QTimeZone& zone, const QDateTime& at);
// The same with the table's zone for a row of the table, else a zone built from `def.zone`.
SessionStatus exchangeStatus(const ExchangeDef& def, const QDateTime& at);

} // namespace quorvane::market
