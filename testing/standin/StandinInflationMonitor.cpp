// "/api/panels/inflation-monitor": five year-over-year inflation measures, 36 monthly prints
// each (oldest first), easing from a peak towards a target of 2; the latest print of each moves
// a little with the clock.
#include "StandinDocuments.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

namespace quorvane::standin {

namespace {

struct Measure {
    const char* id;
    double peak;  // percent, three years ago
    double floor; // where it settles
};

const Measure kMeasures[] = {
    {"CORE_PCE", 5.4, 2.8}, {"CORE_CPI", 6.4, 3.1}, {"CPI", 8.6, 2.7}, {"PCE", 6.9, 2.5}, {"PPI", 11.2, 1.9},
};

} // namespace

QByteArray inflationMonitorJson(const DocumentClock& clock) {
    const QDate today = QDateTime::fromMSecsSinceEpoch(clock.nowMs, QTimeZone::utc()).date();
    QJsonArray series;
    for (const Measure& m : kMeasures) {
        const uint64_t key = docnoise::keyOf(m.id);
        QJsonArray points;
        for (int back = 35; back >= 0; --back) {
            const double decay = std::exp(-double(35 - back) / 9.0);
            const double wobble =
                0.15 * docnoise::drift(clock.seed, key, clock.nowMs - int64_t(back) * 30 * 86400000LL);
            const QDate month = today.addMonths(-back - 1);
            points.append(QJsonObject{
                {QStringLiteral("date"), QDate(month.year(), month.month(), 1).toString(QStringLiteral("yyyy-MM-dd"))},
                {QStringLiteral("yoy_pct"), docnoise::rounded(m.floor + (m.peak - m.floor) * decay + wobble, 2)},
            });
        }
        series.append(
            QJsonObject{{QStringLiteral("id"), QString::fromLatin1(m.id)}, {QStringLiteral("points"), points}});
    }
    const QJsonObject root{{QStringLiteral("target_yoy"), 2.0}, {QStringLiteral("series"), series}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
