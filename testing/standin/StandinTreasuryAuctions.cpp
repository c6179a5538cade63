// "/api/panels/treasury-auctions": the last 20 Treasury auctions, most recent first (bills,
// notes and bonds across the usual terms), with high yields near the curve, bid-to-cover ratios
// and indirect shares; and the 90-day summary: average bid-to-cover, amount issued and count.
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

struct Security {
    const char* type;
    const char* term;
    double yield;    // percent, about where the curve stands
    double sizeB;    // offering, billions
    double btc;      // usual bid-to-cover
    double indirect; // usual indirect share, percent
};

const Security kSecurities[] = {
    {"Bill", "4-Week", 4.30, 85, 2.85, 58},  {"Bill", "13-Week", 4.25, 82, 2.95, 55},
    {"Bill", "26-Week", 4.12, 72, 3.05, 52}, {"Note", "2-Year", 3.86, 69, 2.62, 64},
    {"Note", "5-Year", 3.80, 70, 2.38, 68},  {"Note", "7-Year", 3.95, 44, 2.55, 66},
    {"Note", "10-Year", 4.14, 42, 2.50, 70}, {"Bond", "20-Year", 4.66, 16, 2.55, 63},
    {"Bond", "30-Year", 4.74, 25, 2.35, 65}, {"TIPS", "10-Year", 1.80, 19, 2.40, 72},
};

} // namespace

QByteArray treasuryAuctionsJson(const DocumentClock& clock) {
    constexpr int kAuctions = 20;
    const uint64_t key = docnoise::keyOf("auctions");
    QDate day = QDateTime::fromMSecsSinceEpoch(clock.nowMs, QTimeZone::utc()).date().addDays(-1);
    QJsonArray auctions;
    double sumBtc = 0;
    for (int back = 0; back < kAuctions; ++back) {
        while (day.dayOfWeek() > 4) // auctions run Monday to Thursday here
            day = day.addDays(-1);
        const uint64_t slot = uint64_t(day.toJulianDay());
        const Security& s = kSecurities[(docnoise::mix(clock.seed, key) + 3 * slot) % std::size(kSecurities)];
        const double btc = docnoise::rounded(s.btc + 0.35 * (docnoise::unit(clock.seed, key + 1, slot) - 0.5) +
                                                 (back == 0 ? 0.02 * docnoise::drift(clock.seed, key, clock.nowMs) : 0),
                                             2);
        sumBtc += btc;
        auctions.append(QJsonObject{
            {QStringLiteral("auction_date"), day.toString(QStringLiteral("yyyy-MM-dd"))},
            {QStringLiteral("type"), QString::fromLatin1(s.type)},
            {QStringLiteral("term"), QString::fromLatin1(s.term)},
            {QStringLiteral("high_yield_pct"),
             docnoise::rounded(s.yield + 0.08 * (docnoise::unit(clock.seed, key + 2, slot) - 0.5), 3)},
            {QStringLiteral("bid_to_cover"), btc},
            {QStringLiteral("indirect_pct"),
             docnoise::rounded(s.indirect + 14.0 * (docnoise::unit(clock.seed, key + 3, slot) - 0.5), 1)},
        });
        day = day.addDays(-1);
    }
    const QJsonObject root{
        {QStringLiteral("avg_bid_to_cover"), docnoise::rounded(sumBtc / kAuctions, 2)},
        {QStringLiteral("total_issued_b"), 1850.0 + std::round(20.0 * docnoise::drift(clock.seed, key, clock.nowMs))},
        {QStringLiteral("auction_count"), 74},
        {QStringLiteral("auctions"), auctions},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
