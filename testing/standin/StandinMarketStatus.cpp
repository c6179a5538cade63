/*
 * Answers whether the futures session is open at the given instant, and finds its next change by
 * asking the same predicate minute by minute until the answer differs.
 */
#include "StandinMarketStatus.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"

namespace quorvane::standin {

namespace {

bool standinFuturesOpen(int64_t utcSec) { return !isFuturesMarketClosed(utcSec, &isUsMarketHoliday); }

} // namespace

QByteArray marketStatusJson(int64_t nowMs) {
    const int64_t nowSec = nowMs / 1000;
    const bool open = standinFuturesOpen(nowSec);
    // The next whole minute at which the session flips; a long weekend is at most four days.
    int64_t change = 0;
    // Always strictly later than now: 12:00:30 gives 12:01:00, and exactly 12:00:00 also gives
    // 12:01:00.
    const int64_t firstMinute = nowSec - nowSec % 60 + 60;
    // If nothing flips within five days, change stays 0 and next_change_ms is sent as 0.
    for (int64_t t = firstMinute; t < nowSec + 5 * 86400; t += 60) {
        if (standinFuturesOpen(t) != open) {
            change = t;
            break;
        }
    }
    QString detail;
    // The break is asked about only once the session is known to be closed, so an open session
    // never reads as a break.
    if (open)
        detail = QStringLiteral("CME Globex open");
    else if (isDailyBreak(nowSec))
        detail = QStringLiteral("CME Globex daily break");
    else
        detail = QStringLiteral("CME Globex closed");
    QJsonObject o{{QStringLiteral("state"), open ? QStringLiteral("open") : QStringLiteral("closed")},
                  {QStringLiteral("detail"), detail},
                  {QStringLiteral("next_change_label"), open ? QStringLiteral("Close") : QStringLiteral("Open")},
                  {QStringLiteral("next_change_ms"), double(change * 1000)},
                  {QStringLiteral("data_state"), QStringLiteral("live")}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
