// "/api/panels/fed-funding": the overnight reference rates (effective fed funds, overnight bank
// funding, SOFR) with their 1st and 99th percentiles and volumes on the latest business day,
// the tri-party general-collateral repo rate, and the SOMA holdings with their weekly and
// quarterly run-off.
#include "StandinDocuments.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

namespace quorvane::standin {

namespace {

struct OvernightRate {
    const char* label;
    double rate;    // percent
    double below;   // the 1st percentile sits this far under the rate
    double above;   // the 99th this far over it
    double volumeB; // billions
};

const OvernightRate kRates[] = {
    {"EFFR", 3.58, 0.03, 0.10, 102.0},
    {"OBFR", 3.57, 0.04, 0.09, 236.0},
    {"SOFR", 3.60, 0.07, 0.12, 2710.0},
};

// The business day a fixing published by the clock's day is dated: the previous weekday.
QDate fixingDay(int64_t nowMs) {
    QDate day = QDateTime::fromMSecsSinceEpoch(nowMs, QTimeZone::utc()).date().addDays(-1);
    while (day.dayOfWeek() > 5)
        day = day.addDays(-1);
    return day;
}

} // namespace

QByteArray fedFundingJson(const DocumentClock& clock) {
    const QString date = fixingDay(clock.nowMs).toString(QStringLiteral("yyyy-MM-dd"));
    QJsonArray rates;
    for (const OvernightRate& r : kRates) {
        const uint64_t key = docnoise::keyOf(r.label);
        // Rates move in basis points; volumes by a few percent.
        const double rate = docnoise::rounded(r.rate + 0.02 * docnoise::drift(clock.seed, key, clock.nowMs), 2);
        const double volume = r.volumeB * (1.0 + 0.06 * docnoise::drift(clock.seed, key + 1, clock.nowMs));
        rates.append(QJsonObject{
            {QStringLiteral("label"), QString::fromLatin1(r.label)},
            {QStringLiteral("effective_date"), date},
            {QStringLiteral("rate"), rate},
            {QStringLiteral("p1"), docnoise::rounded(rate - r.below, 2)},
            {QStringLiteral("p99"), docnoise::rounded(rate + r.above, 2)},
            {QStringLiteral("volume_billions"), docnoise::rounded(volume, 0)},
        });
    }
    const uint64_t somaKey = docnoise::keyOf("SOMA");
    const double treasury = 4290.0 + 25.0 * docnoise::drift(clock.seed, somaKey, clock.nowMs);
    const double mbs = 2080.0 + 12.0 * docnoise::drift(clock.seed, somaKey + 1, clock.nowMs);
    const double week = -9.0 + 6.0 * docnoise::drift(clock.seed, somaKey + 2, clock.nowMs);
    const QDate wednesday = [&] {
        QDate d = QDateTime::fromMSecsSinceEpoch(clock.nowMs, QTimeZone::utc()).date();
        while (d.dayOfWeek() != 3)
            d = d.addDays(-1);
        return d;
    }();
    const QJsonObject soma{
        {QStringLiteral("total_b"), docnoise::rounded(treasury + mbs, 1)},
        {QStringLiteral("treasury_b"), docnoise::rounded(treasury, 1)},
        {QStringLiteral("mbs_b"), docnoise::rounded(mbs, 1)},
        {QStringLiteral("wow_change_b"), docnoise::rounded(week, 1)},
        {QStringLiteral("qtr_change_b"), docnoise::rounded(13.0 * week - 8.0, 1)},
        {QStringLiteral("as_of"), wednesday.toString(QStringLiteral("yyyy-MM-dd"))},
    };
    const double tri =
        docnoise::rounded(3.57 + 0.02 * docnoise::drift(clock.seed, docnoise::keyOf("TGCR"), clock.nowMs), 2);
    const QJsonObject root{{QStringLiteral("rates"), rates},
                           {QStringLiteral("soma"), soma},
                           {QStringLiteral("repo_tri_rate"), tri},
                           {QStringLiteral("repo_tri_date"), date}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
