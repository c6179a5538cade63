// "/api/panels/cds": today's credit default swap trade reports, newest first: index and
// single-name references, notionals with the large ones capped by the reporting rules, and
// new trades, terminations and amendments.
#include "StandinDocuments.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

namespace quorvane::standin {

namespace {

const char* const kReferences[] = {
    "CDX.NA.IG.46 5Y",
    "CDX.NA.HY.46 5Y",
    "iTraxx Europe S45 5Y",
    "iTraxx Crossover S45 5Y",
    "Ford Motor Co",
    "Boeing Co",
    "Carvana Co",
    "Paramount Global",
    "Bank of America",
    "Goldman Sachs Grp",
    "AT&T Inc",
    "Republic of Italy",
    "Oracle Corp",
    "Intel Corp",
    "Kohl's Corp",
    "Charter Communications",
};

const char* const kActions[] = {"NEW", "NEW", "NEW", "TERM", "MODIFY", "NEW", "TERM", "CORRECT"};

} // namespace

QByteArray cdsJson(const DocumentClock& clock) {
    constexpr int kTrades = 40;
    constexpr int64_t kEveryMs = 90000; // a report every minute and a half
    const uint64_t key = docnoise::keyOf("cds");
    const int64_t latest = clock.nowMs / kEveryMs;
    QJsonArray trades;
    for (int back = 0; back < kTrades; ++back) {
        const int64_t slot = latest - back;
        const uint64_t pick = docnoise::mix(clock.seed, key, uint64_t(slot));
        const char* reference = kReferences[pick % std::size(kReferences)];
        const bool index = QByteArray(reference).startsWith("CDX") || QByteArray(reference).startsWith("iTraxx");
        // Index trades are larger; reports above the cap are sent as the cap with a flag.
        const double size =
            std::round((index ? 25.0 : 5.0) * (0.4 + 6.0 * docnoise::unit(clock.seed, key + 1, uint64_t(slot)))) * 1e6;
        const double cap = index ? 110e6 : 25e6;
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(slot * kEveryMs, QTimeZone::utc());
        trades.append(QJsonObject{
            {QStringLiteral("time"), at.toString(QStringLiteral("HH:mm"))},
            {QStringLiteral("reference"), QString::fromLatin1(reference)},
            {QStringLiteral("action"), QString::fromLatin1(kActions[(pick >> 8) % std::size(kActions)])},
            {QStringLiteral("notional"), std::min(size, cap)},
            {QStringLiteral("capped"), size > cap},
        });
    }
    const QString date =
        QDateTime::fromMSecsSinceEpoch(clock.nowMs, QTimeZone::utc()).toString(QStringLiteral("yyyy_MM_dd"));
    return QJsonDocument(QJsonObject{{QStringLiteral("date"), date}, {QStringLiteral("trades"), trades}})
        .toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
