// New York dates and wall-clock times in Qt's types, for panels and stores that show or store
// them: the conversions go through the exchange-time rule of SessionClock, so no caller builds a
// time zone of its own (and none falls back to the machine's zone when the zone database lacks
// one).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>

namespace quorvane {

// The New York date of an instant (ms since the epoch).
QDate newYorkDate(int64_t utcMs);
// The New York midnights passed from one instant to a later one (ms since the epoch): what a
// count of days made at the first has to shed by the second. 0 when the second is not later.
int newYorkDaysTurned(int64_t fromUtcMs, int64_t toUtcMs);
// The New York wall-clock time of an instant, to the minute.
QTime newYorkClockTime(int64_t utcMs);
// The instant itself, on New York's wall clock: its date, time and text (toString) are New
// York's, in a zone of the offset the exchange-time rule gives that instant.
QDateTime newYorkDateTime(int64_t utcMs);
// The instant (ms since the epoch) at which New York's wall clock shows that date and minute.
int64_t newYorkMs(const QDate& date, const QTime& time);
// The regular cash session's open and close on the New York wall clock (09:30 and 16:00).
QTime regularOpenTime();
QTime regularCloseTime();
// The regular cash session of a New York date as instants (ms since the epoch): 09:30 to 16:00
// on New York's wall clock, which is 13:30 to 20:00 UTC in summer time and 14:30 to 21:00 UTC in
// winter. Whether the date trades at all (a weekend, a holiday) is the caller's question.
struct CashSessionSpan {
    int64_t openMs = 0;
    int64_t closeMs = 0;
};
CashSessionSpan regularSessionOn(const QDate& date);
// The New York wall-clock time a scheduled US release comes out, by its name: the Fed's statement
// and the Beige Book at 14:00, industrial production at 09:15, surveys, housing and job openings
// at 10:00, everything else at 08:30. The calendar and the narrator's countdown read this one rule.
QTime usReleaseTime(const QString& name);
// When the futures trade day of an instant began: 18:00 New York on the calendar day before it.
int64_t futuresTradeDayStartMs(int64_t utcMs);
// The trading day an instant (seconds since the epoch) of a symbol's bar belongs to, in days since
// 1970-01-01: a future's trade day (the New York date, the next one from the 18:00 reopen), a
// coin's UTC day, any other symbol's New York date (a stock's evening bars are still its day).
int64_t symbolTradingDay(const QString& symbol, int64_t utcSec);
// The same rule with the symbol read once: a reader of many bars of one symbol asks it per bar,
// and naming the symbol's kind (a futures root, a coin) costs more than the day itself.
class SymbolTradingDays {
public:
    explicit SymbolTradingDays(const QString& symbol);
    int64_t operator()(int64_t utcSec) const;

private:
    enum class Kind { Future, Coin, Other };
    Kind m_kind;
};

} // namespace quorvane
