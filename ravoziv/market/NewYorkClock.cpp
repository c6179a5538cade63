// Qt's date and time types over the exchange-time rule; see NewYorkClock.h.
#include "market/NewYorkClock.h"

#include "market/ChartFetchSymbol.h"
#include "market/FloorDiv.h"
#include "market/FuturesSymbols.h"
#include "market/SessionClock.h"

#include <QTimeZone>

#include <chrono>

namespace quorvane {

// Turns UTC instants into New York dates and clock times in Qt's types and back again, and derives
// session times and trading days from them. Millisecond input is floored to whole seconds before
// it reaches the SessionClock functions, which hold the time-zone rule. The session and day-count
// functions build on the date and instant conversions here.
QDate newYorkDate(int64_t utcMs) {
    const std::chrono::year_month_day d = newYorkTime(floorDiv(utcMs, int64_t(1000))).date;
    return QDate(static_cast<int>(d.year()), static_cast<int>(unsigned(d.month())),
                 static_cast<int>(unsigned(d.day())));
}

QTime newYorkClockTime(int64_t utcMs) {
    const int minute = newYorkTime(floorDiv(utcMs, int64_t(1000))).minute;
    return QTime(minute / 60, minute % 60);
}

// The offset is fixed for this one instant, so arithmetic on the result that crosses a clock
// change keeps the old offset; convert the new instant instead.
QDateTime newYorkDateTime(int64_t utcMs) {
    return QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone(easternOffsetSec(floorDiv(utcMs, int64_t(1000)))));
}

// Counts dates, not elapsed hours: 23:59 to 00:01 the next night is 1.
int newYorkDaysTurned(int64_t fromUtcMs, int64_t toUtcMs) {
    if (toUtcMs <= fromUtcMs)
        return 0;
    return int(newYorkDate(fromUtcMs).daysTo(newYorkDate(toUtcMs)));
}

// The rule works in whole minutes, so seconds and milliseconds are added afterwards.
int64_t newYorkMs(const QDate& date, const QTime& time) {
    using namespace std::chrono;
    const year_month_day d{year{date.year()}, month{unsigned(date.month())}, day{unsigned(date.day())}};
    const int64_t seconds = newYorkInstant(d, time.hour() * 60 + time.minute()) + time.second();
    return seconds * 1000 + time.msec();
}

QTime regularOpenTime() { return QTime(kRegularOpenMinute / 60, kRegularOpenMinute % 60); }

QTime regularCloseTime() { return QTime(kRegularCloseMinute / 60, kRegularCloseMinute % 60); }

CashSessionSpan regularSessionOn(const QDate& date) {
    return {newYorkMs(date, regularOpenTime()), newYorkMs(date, regularCloseTime())};
}

// Matching is case-sensitive and the first hit wins, so a name holding both "FOMC" and "Sentiment"
// gives 14:00.
QTime usReleaseTime(const QString& name) {
    const auto has = [&name](const char* word) { return name.contains(QLatin1String(word)); };
    if (has("FOMC") || has("Beige Book"))
        return {14, 0};
    if (has("Industrial Production"))
        return {9, 15};
    for (const char* w : {"Michigan", "Sentiment", "Confidence", "Home Sales", "ISM", "Existing", "Job Openings"})
        if (has(w))
            return {10, 0};
    return {8, 30};
}

int64_t futuresTradeDayStartMs(int64_t utcMs) {
    using namespace std::chrono;
    // Monday's trade day steps back to Sunday, whose 18:00 is the start.
    const sys_days day = sys_days(futuresTradeDay(floorDiv(utcMs, int64_t(1000)))) - days(1);
    return newYorkInstant(year_month_day(day), kFuturesReopenMinute) * 1000;
}

SymbolTradingDays::SymbolTradingDays(const QString& symbol)
    : m_kind(isFuturesSymbol(symbol) ? Kind::Future : isCoinSymbol(symbol) ? Kind::Coin : Kind::Other) {}

int64_t SymbolTradingDays::operator()(int64_t utcSec) const {
    switch (m_kind) {
    case Kind::Future:
        return std::chrono::sys_days(futuresTradeDay(utcSec)).time_since_epoch().count();
    case Kind::Coin:
        return floorDiv(utcSec, int64_t(86400));
    case Kind::Other:
        break;
    }
    return newYorkDayNumber(utcSec);
}

int64_t symbolTradingDay(const QString& symbol, int64_t utcSec) { return SymbolTradingDays(symbol)(utcSec); }

} // namespace quorvane
