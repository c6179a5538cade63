// "/api/panels/nyfed-rrp": the last 60 overnight reverse-repo operations, latest first, one per
// business day: the accepted cash drains from a few hundred billions towards the tens, with the
// award rate and the number of counterparties.
#include "StandinDocuments.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace quorvane::standin {

QByteArray nyfedRrpJson(const DocumentClock& clock) {
    constexpr int kOperations = 60;
    const uint64_t key = docnoise::keyOf("ON-RRP");
    QDate day = QDateTime::fromMSecsSinceEpoch(clock.nowMs, QTimeZone::utc()).date();
    QJsonArray operations;
    for (int back = 0; back < kOperations; ++back) {
        while (day.dayOfWeek() > 5)
            day = day.addDays(-1);
        // Older operations held more cash; each day wobbles, and today's moves with the clock.
        const double trend = 38.0 + 210.0 * double(back) / double(kOperations - 1);
        const double wobble = 0.18 * (docnoise::unit(clock.seed, key, uint64_t(day.toJulianDay())) - 0.5);
        const double moving = back == 0 ? 0.05 * docnoise::drift(clock.seed, key, clock.nowMs) : 0.0;
        const double accepted = std::max(1.0, trend * (1.0 + wobble + moving));
        const int counterparties = std::max(
            3, int(std::lround(accepted / 9.0 + 4.0 * docnoise::unit(clock.seed, key + 1, day.toJulianDay()))));
        operations.append(QJsonObject{
            {QStringLiteral("op_date"), day.toString(QStringLiteral("yyyy-MM-dd"))},
            {QStringLiteral("accepted_usd_billions"), docnoise::rounded(accepted, 3)},
            {QStringLiteral("stop_out_rate_pct"), 3.50},
            {QStringLiteral("counterparty_count"), counterparties},
        });
        day = day.addDays(-1);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("operations"), operations}}).toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
