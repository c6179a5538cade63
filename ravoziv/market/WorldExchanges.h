// The world's main stock exchanges with their regular sessions and trading weekdays, each in
// its own IANA zone, and whether one is trading at an instant with the real time to its next
// open or close. An exchange with a calendar of the market vocabulary keeps its holidays and
// half days; the others count every listed weekday as a full trading day.
#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <vector>

namespace quorvane::market {

enum class ExchangeCalendar : unsigned char { None, UsEquity };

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
    bool open = false;        // in a session at the instant
    int minutesToChange = -1; // whole minutes to the next close (open) or open (closed); -1 none
    bool nextIsOpen = true;   // the next change opens the exchange
};

// The status at `at` (seconds dropped). The countdown is the real time to the next change as
// an instant in the exchange's zone, so a weekend over a clock change counts the hour it loses
// or gains. An invalid zone gives an unknown status.
SessionStatus exchangeStatus(const ExchangeDef& def, const QTimeZone& zone, const QDateTime& at);
// The same with the table's zone for a row of the table, else a zone built from `def.zone`.
SessionStatus exchangeStatus(const ExchangeDef& def, const QDateTime& at);

} // namespace quorvane::market
