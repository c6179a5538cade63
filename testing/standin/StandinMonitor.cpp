// Sessions are the listed equities' New York cash sessions, 09:30 to 16:00, replayed from the
// same simulated tape the ticks route serves.
#include "StandinMonitor.h"
#include "StandinJson.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

#include <algorithm>
#include <vector>

#include "StandinMarket.h"
#include "StandinMovers.h"
#include "market/NewYorkClock.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"

namespace quorvane::standin {
namespace {

constexpr int64_t kSessionMs = int64_t(kRegularCloseMinute - kRegularOpenMinute) * 60 * 1000;

bool isCashDay(const QDate& d) { return d.dayOfWeek() <= 5 && !isUsMarketHoliday(d.year(), d.month(), d.day()); }

int64_t sessionStartMs(const QDate& d) { return newYorkMs(d, regularOpenTime()); }

// The date of a listed session, or an invalid date.
QDate sessionDate(const QString& text, int64_t nowMs) {
    const QDate d = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    return d.isValid() && isCashDay(d) && sessionStartMs(d) <= nowMs ? d : QDate();
}

} // namespace

// Only whole sessions are listed: the board replays from a third of the way in, and a session
// still trading has nothing there until late morning, so listing it first left the board waiting
// on prints that were not yet recorded.
QByteArray monitorSessionsJson(int64_t nowMs) {
    QJsonArray sessions;
    for (QDate d = newYorkDate(nowMs); sessions.size() < 5; d = d.addDays(-1))
        if (isCashDay(d) && sessionStartMs(d) + kSessionMs <= nowMs)
            sessions.append(d.toString(QStringLiteral("yyyyMMdd")));
    return compactJson(QJsonObject{{"sessions", sessions}});
}

QByteArray monitorHeaderJson(const QString& date, Market& market, int64_t nowMs) {
    const QDate d = sessionDate(date, nowMs);
    if (!d.isValid())
        return compactJson(QJsonObject{{"error", QStringLiteral("no session %1").arg(date)}});
    const int64_t startSec = sessionStartMs(d) / 1000;
    QJsonArray symbols;
    for (const EquityListing& listing : equityListings()) {
        SymbolMarket& m = market.symbol(QString::fromLatin1(listing.symbol));
        m.advanceTo(nowMs * 1000000, nullptr);
        const std::vector<Bar> first = m.timeBars(60, startSec, startSec + 60);
        symbols.append(QJsonObject{{"s", m.symbol()}, {"open", first.empty() ? 0.0 : first.front().open}});
    }
    return compactJson(QJsonObject{{"sessionStartNs", QString::number(startSec * 1000000000)},
                                   {"durationMs", double(kSessionMs)},
                                   {"symbols", symbols}});
}

QByteArray monitorWindowJson(const QString& date, int64_t fromMs, int64_t toMs, Market& market, int64_t nowMs) {
    const QDate d = sessionDate(date, nowMs);
    if (!d.isValid())
        return compactJson(QJsonObject{{"error", QStringLiteral("no session %1").arg(date)}});
    const int64_t start = sessionStartMs(d);
    const int64_t from = std::clamp<int64_t>(fromMs, 0, kSessionMs);
    // A session still trading is served up to now; never past it, never before `from`.
    const int64_t recorded = std::max(from, std::min(kSessionMs, nowMs - start));
    int64_t to = std::clamp<int64_t>(toMs, from, recorded);
    struct Stamped {
        int64_t offsetMs;
        int row;
        Trade trade;
    };
    std::vector<Stamped> prints;
    int row = 0;
    for (const EquityListing& listing : equityListings()) {
        SymbolMarket& m = market.symbol(QString::fromLatin1(listing.symbol));
        m.advanceTo(nowMs * 1000000, nullptr);
        for (const Trade& t : m.historicalTicks(start + from, start + to, kMonitorMaxPrints, nullptr))
            prints.push_back({t.timeNs / 1000000 - start, row, t});
        ++row;
    }
    std::stable_sort(prints.begin(), prints.end(),
                     [](const Stamped& a, const Stamped& b) { return a.offsetMs < b.offsetMs; });
    if (prints.size() > std::size_t(kMonitorMaxPrints)) {
        // Cut at a whole millisecond so the next window starts where this one stopped.
        to = prints[std::size_t(kMonitorMaxPrints)].offsetMs;
        prints.erase(std::remove_if(prints.begin(), prints.end(), [to](const Stamped& s) { return s.offsetMs >= to; }),
                     prints.end());
    }
    QJsonArray out;
    for (const Stamped& s : prints)
        out.append(QJsonArray{double(s.offsetMs), s.row, s.trade.price, s.trade.size});
    return compactJson(QJsonObject{{"prints", out}, {"to", double(to)}});
}

} // namespace quorvane::standin
