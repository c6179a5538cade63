// The automated desk's day levels from the simulated market's own minutes: the overnight
// session (18:00 to 09:30 New York), the Asia session (18:00 to 03:00) and the previous
// weekday's cash session (09:30 to 16:00) with its close, so a desk starts near the price.
#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>

#include "HttpService.h"
#include "StandinMarket.h"
#include "StandinServer.h"
#include "market/NewYorkClock.h"

namespace quorvane::standin {

namespace {

// Answers a trade date with three price ranges, each folded from the one-minute bars of a New York
// time window. The handler checks the request, brings the symbol's market up to now, works out the
// windows as epoch seconds and turns each folded range into JSON. Zero stands for "no bar seen"
// throughout, so a window without bars is reported as zeros, not as an error.
struct RangeSpan {
    double high = 0;
    double low = 0;
    double close = 0;
};

int64_t rangeNySec(const QDate& date, int hour, int minute) {
    return newYorkMs(date, QTime(hour, minute)) / 1000;
}

RangeSpan rangeOver(const SymbolMarket& m, int64_t from, int64_t to) {
    RangeSpan r;
    for (const Bar& b : m.timeBars(60, from, to)) {
        if (!(b.high > 0))
            continue;
        // Zero marks an unset side, so the first bar sets it and later ones widen it: lows 5000
        // then 4990 give 0, 5000, 4990. A bare std::min would stay at 0.
        r.high = r.high > 0 ? std::max(r.high, b.high) : b.high;
        r.low = r.low > 0 ? std::min(r.low, b.low) : b.low;
        // The last accepted bar wins, which relies on bars arriving in time order.
        r.close = b.close;
    }
    return r;
}

QJsonObject rangeJson(const RangeSpan& r, bool withClose) {
    QJsonObject o{{QStringLiteral("high"), r.high}, {QStringLiteral("low"), r.low}};
    if (withClose)
        o.insert(QStringLiteral("close"), r.close);
    return o;
}

testkit::HttpReply rangeError(int status, const char* message) {
    return testkit::HttpReply::json(QJsonDocument(QJsonObject{{QStringLiteral("error"), QString::fromLatin1(message)}})
                                        .toJson(QJsonDocument::Compact),
                                    status);
}

} // namespace

testkit::HttpReply StandinServer::sessionRangeReply(const testkit::HttpRequestRecord& request) {
    // Only a request that carries the header is refused; one without it is still answered.
    if (m_options.refuseAuth && request.hasHeader("authorization"))
        return rangeError(401, "invalid or expired token");
    const QString symbol = request.queryItem(QStringLiteral("symbol"));
    const QDate date = QDate::fromString(request.queryItem(QStringLiteral("date")), Qt::ISODate);
    if (symbol.isEmpty() || !date.isValid())
        return rangeError(400, "symbol and date (yyyy-MM-dd) are required");
    pump();
    const int64_t nowNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    SymbolMarket& m = m_market->symbol(symbol);
    m.advanceTo(nowNs, nullptr);

    // Only weekends are stepped over: a Monday goes back through Sunday and Saturday to Friday.
    QDate previous = date.addDays(-1);
    while (previous.dayOfWeek() > 5)
        previous = previous.addDays(-1);
    // The evening session opens on the calendar day before, weekend or not: for a Monday it starts
    // on Sunday, while yesterday's range is Friday's.
    const QDate eve = date.addDays(-1);
    const RangeSpan overnight = rangeOver(m, rangeNySec(eve, 18, 0), rangeNySec(date, 9, 30));
    const RangeSpan asia = rangeOver(m, rangeNySec(eve, 18, 0), rangeNySec(date, 3, 0));
    const RangeSpan yesterday = rangeOver(m, rangeNySec(previous, 9, 30), rangeNySec(previous, 16, 0));
    const QJsonObject body{{QStringLiteral("symbol"), symbol},
                           {QStringLiteral("date"), date.toString(Qt::ISODate)},
                           {QStringLiteral("overnight"), rangeJson(overnight, false)},
                           {QStringLiteral("asia"), rangeJson(asia, false)},
                           {QStringLiteral("yesterday"), rangeJson(yesterday, true)}};
    return testkit::HttpReply::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

} // namespace quorvane::standin
