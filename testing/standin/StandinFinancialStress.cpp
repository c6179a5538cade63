// "/api/panels/ofr-fsi": a composite financial stress index with its five sub-indices, one
// entry per business day over about six weeks, latest first. The sub-indices add up to the
// composite, and today's values move with the clock.
#include "StandinDocuments.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include "market/NewYorkClock.h"

namespace quorvane::standin {

QByteArray financialStressJson(const DocumentClock& clock) {
    constexpr int kEntries = 30;
    const char* const keys[] = {"credit", "equity_valuation", "funding", "safe_assets", "volatility"};
    const double levels[] = {-0.45, -0.9, -0.15, 0.2, -0.35};
    QDate day = QDateTime::fromMSecsSinceEpoch(clock.nowMs, QTimeZone::utc()).date();
    QJsonArray entries;
    for (int back = 0; back < kEntries; ++back) {
        while (day.dayOfWeek() > 5)
            day = day.addDays(-1);
        // Each day's value: a slow drift at that day's time, plus today's ripple.
        const int64_t at = back == 0 ? clock.nowMs : regularSessionOn(day).closeMs;
        QJsonObject entry{{QStringLiteral("date"), day.toString(QStringLiteral("yyyy-MM-dd"))}};
        double composite = 0;
        for (int k = 0; k < 5; ++k) {
            const double v =
                docnoise::rounded(levels[k] + 0.35 * docnoise::drift(clock.seed, docnoise::keyOf(keys[k]), at), 3);
            entry.insert(QString::fromLatin1(keys[k]), v);
            composite += v;
        }
        entry.insert(QStringLiteral("composite"), docnoise::rounded(composite, 3));
        entries.append(entry);
        day = day.addDays(-1);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("entries"), entries}}).toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
