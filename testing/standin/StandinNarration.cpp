// The narrator's own feed: "/live/kelvox" (a tracked public figure's statements, one every fifteen
// minutes, the market ones marked to be spoken). Its calendar is the desk calendar's feed.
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
// With six texts to draw from, eight entries repeat at least one; their ids still differ, as each
// carries its own slot.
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

// When the feed was put together, as a service stamps it.
QString asOf(const DocumentClock& clock) {
    return QDateTime::fromMSecsSinceEpoch(clock.nowMs, Qt::UTC).toString(Qt::ISODateWithMs);
}

} // namespace

QByteArray kelvoxJson(const DocumentClock& clock) {
    // Whole fifteen-minute slots since the epoch. The feed gains an entry, and drops its oldest,
    // when this number steps up.
    const int64_t newest = clock.nowMs / kStatementCadenceMs;
    QJsonArray statements;
    for (int k = 0; k < kStatementCount; ++k) {
        const int64_t slot = newest - k;
        // The draw depends only on the seed and the slot, so a statement keeps its text from one
        // request to the next. A draw of 0.5 over six texts gives index 3; the remainder keeps the
        // index inside the table.
        const Statement& s = kStatements[size_t(docnoise::unit(clock.seed, uint64_t(slot), 31) * double(std::size(kStatements))) %
                                         std::size(kStatements)];
        // Placed up to a minute into its slot. For a slot starting at 12:00:00, a draw of 0.5
        // gives 12:00:30. A request at 12:00:10 would find that in the future, so the stamp below
        // is held at the clock until 12:00:30 has passed.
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


} // namespace quorvane::standin
