// "/api/panels/treasury-fiscal": total public debt and who holds it, the General Account's cash
// with the previous day's balance and the change, and the average rate on the debt, as of the
// stand-in's clock. The debt grows through the day and the cash swings, so the tiles flash.
#include "StandinDocuments.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace quorvane::standin {

QByteArray treasuryFiscalJson(const DocumentClock& clock) {
    const uint64_t key = docnoise::keyOf("treasury");
    // About $6B a day of new debt since a fixed start, with intraday noise.
    const double days = double(clock.nowMs - 1767225600000LL) / 86400000.0; // since 2026-01-01
    const double debt = 36.2e12 + 6.0e9 * days + 4.0e9 * docnoise::drift(clock.seed, key, clock.nowMs);
    const double intragov = 7.35e12 + 1.5e9 * docnoise::drift(clock.seed, key + 1, clock.nowMs);
    const double previous = 830.0 + 90.0 * docnoise::drift(clock.seed, key + 2, clock.nowMs - 86400000);
    const double balance = 830.0 + 90.0 * docnoise::drift(clock.seed, key + 2, clock.nowMs);
    const double rate = 3.36 + 0.004 * docnoise::drift(clock.seed, key + 3, clock.nowMs);
    QDate business = QDateTime::fromMSecsSinceEpoch(clock.nowMs, QTimeZone::utc()).date().addDays(-1);
    while (business.dayOfWeek() > 5)
        business = business.addDays(-1);
    const QDate monthEnd = QDate(business.year(), business.month(), 1).addDays(-1);
    const QJsonObject root{
        {QStringLiteral("total_debt_usd"), docnoise::rounded(debt, -6)},
        {QStringLiteral("debt_held_public_usd"), docnoise::rounded(debt - intragov, -6)},
        {QStringLiteral("intragov_usd"), docnoise::rounded(intragov, -6)},
        {QStringLiteral("debt_record_date"), business.toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("tga_balance_b"), docnoise::rounded(balance, 1)},
        {QStringLiteral("tga_prev_b"), docnoise::rounded(previous, 1)},
        {QStringLiteral("tga_change_b"), docnoise::rounded(balance, 1) - docnoise::rounded(previous, 1)},
        {QStringLiteral("tga_date"), business.toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("avg_rate_total_pct"), docnoise::rounded(rate, 4)},
        {QStringLiteral("avg_rate_date"), monthEnd.toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("as_of_ms"), double(clock.nowMs)},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
