// The narrator's feeds: "/live/kelvox" (a tracked public figure's statements, one every fifteen
// minutes, the market ones marked to be spoken) and "/api/panels/econ-calendar" (today's
// releases on the New York date of the stand-in's clock, a few of them high importance).
#include "StandinDocuments.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <iterator>

#include "market/SessionClock.h"

namespace quorvane::standin {

namespace {

constexpr int64_t kStatementCadenceMs = 15 * 60000;
constexpr int kStatementCount = 8;

struct Statement {
    const char* text;
    const char* tier;
};

const Statement kStatements[] = {
    {"I am putting a 25% tariff on all steel coming into our country, effective immediately.", "SPEAK"},
    {"The Fed must cut interest rates now. Brenwick is way too late, as usual!", "SPEAK"},
    {"Great crowd tonight. Thank you to all of our wonderful supporters!", "SCROLL"},
    {"Oil prices are coming down and OPEC knows it. Gas will be cheap again.", "SPEAK"},
    {"Happy birthday to a true champion. A great friend!", "SCROLL"},
    {"China trade talks are going very well. A big deal for chips and semiconductors could come soon.", "SPEAK"},
};

struct Release {
    const char* name;
    const char* importance;
};

const Release kReleases[] = {
    {"Initial Jobless Claims", "medium"}, {"Nonfarm Payrolls", "high"},          {"CPI m/m", "high"},
    {"Retail Sales m/m", "medium"},       {"ISM Manufacturing PMI", "high"},     {"Michigan Consumer Sentiment", "medium"},
    {"FOMC Statement", "high"},           {"Crude Oil Inventories", "low"},
};

QDate newYorkDate(int64_t nowMs) {
    const int64_t s = nowMs / 1000;
    return QDateTime::fromSecsSinceEpoch(s + easternOffsetSec(s), Qt::UTC).date();
}

// When the feed was put together, as a service stamps it.
QString asOf(const DocumentClock& clock) {
    return QDateTime::fromMSecsSinceEpoch(clock.nowMs, Qt::UTC).toString(Qt::ISODateWithMs);
}

} // namespace

QByteArray kelvoxJson(const DocumentClock& clock) {
    const int64_t newest = clock.nowMs / kStatementCadenceMs;
    QJsonArray statements;
    for (int k = 0; k < kStatementCount; ++k) {
        const int64_t slot = newest - k;
        const Statement& s = kStatements[size_t(docnoise::unit(clock.seed, uint64_t(slot), 31) * double(std::size(kStatements))) %
                                         std::size(kStatements)];
        const int64_t atMs = slot * kStatementCadenceMs + int64_t(docnoise::unit(clock.seed, uint64_t(slot), 32) * 60000.0);
        statements.append(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("kv-%1").arg(slot)},
            {QStringLiteral("text"), QLatin1String(s.text)},
            {QStringLiteral("tier"), QLatin1String(s.tier)},
            {QStringLiteral("createdAt"),
             QDateTime::fromMSecsSinceEpoch(std::min(atMs, clock.nowMs), Qt::UTC).toString(Qt::ISODateWithMs)},
        });
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("statements"), statements}, {QStringLiteral("asOf"), asOf(clock)}})
        .toJson(QJsonDocument::Compact);
}

QByteArray econCalendarJson(const DocumentClock& clock) {
    const QDate today = newYorkDate(clock.nowMs);
    QJsonArray events;
    for (size_t i = 0; i < std::size(kReleases); ++i) {
        // Half of the list lands on today, the rest on the days around it.
        const int shift = int(docnoise::unit(clock.seed, uint64_t(today.toJulianDay()), 40 + i) * 3.0) - 1;
        const QDate day = (i % 2 == 0) ? today : today.addDays(shift);
        events.append(QJsonObject{
            {QStringLiteral("name"), QLatin1String(kReleases[i].name)},
            {QStringLiteral("importance"), QLatin1String(kReleases[i].importance)},
            {QStringLiteral("date"), day.toString(QStringLiteral("yyyy-MM-dd"))},
            {QStringLiteral("country"), QStringLiteral("US")},
            {QStringLiteral("forecast"), docnoise::rounded(0.2 + docnoise::unit(clock.seed, i, 50), 1)},
        });
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("events"), events}, {QStringLiteral("asOf"), asOf(clock)}})
        .toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
