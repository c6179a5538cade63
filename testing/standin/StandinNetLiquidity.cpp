// "/api/panels/net-liquidity": the central bank's balance sheet, the Treasury's cash account and
// the reverse repo, each with its weekly change, the net figure they make and its 52-week
// history (oldest first), as of the latest Wednesday. This week's figures move with the clock.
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

namespace {

struct Week {
    double balanceSheet, tga, rrp;
    double net() const { return balanceSheet - tga - rrp; }
};

Week weekAt(const DocumentClock& clock, int64_t week, bool current) {
    const auto noise = [&](const char* name) {
        return docnoise::unit(clock.seed, docnoise::keyOf(name), uint64_t(week)) - 0.5;
    };
    const auto moving = [&](const char* name) {
        return current ? docnoise::drift(clock.seed, docnoise::keyOf(name), clock.nowMs) : 0.0;
    };
    const double w = double(week);
    Week out;
    // The balance sheet runs off slowly; the Treasury's cash swings with tax dates and issuance.
    out.balanceSheet = 6620.0 + 45.0 * std::sin(w / 9.0) + 14.0 * noise("WALCL") + 4.0 * moving("WALCL");
    out.tga = 820.0 + 110.0 * std::sin(w / 5.0 + 1.0) + 35.0 * noise("TGA") + 6.0 * moving("TGA");
    out.rrp = std::max(4.0, 55.0 + 40.0 * std::sin(w / 11.0) + 12.0 * noise("RRP") + 3.0 * moving("RRP"));
    return out;
}

QJsonObject component(double value, double previous) {
    return QJsonObject{{QStringLiteral("value"), docnoise::rounded(value, 1)},
                       {QStringLiteral("wow"), docnoise::rounded(value - previous, 1)}};
}

} // namespace

QByteArray netLiquidityJson(const DocumentClock& clock) {
    constexpr int64_t kWeekMs = 7LL * 86400000LL;
    const int64_t thisWeek = clock.nowMs / kWeekMs;
    QJsonArray spark;
    for (int64_t k = 51; k >= 0; --k)
        spark.append(docnoise::rounded(weekAt(clock, thisWeek - k, k == 0).net(), 1));
    const Week now = weekAt(clock, thisWeek, true);
    const Week before = weekAt(clock, thisWeek - 1, false);
    QDate wednesday = QDateTime::fromMSecsSinceEpoch(clock.nowMs, QTimeZone::utc()).date();
    while (wednesday.dayOfWeek() != 3)
        wednesday = wednesday.addDays(-1);
    const QJsonObject root{
        {QStringLiteral("balance_sheet"), component(now.balanceSheet, before.balanceSheet)},
        {QStringLiteral("tga"), component(now.tga, before.tga)},
        {QStringLiteral("rrp"), component(now.rrp, before.rrp)},
        {QStringLiteral("net_liquidity_b"), docnoise::rounded(now.net(), 1)},
        {QStringLiteral("net_liquidity_wow_b"), docnoise::rounded(now.net() - before.net(), 1)},
        {QStringLiteral("spark"), spark},
        {QStringLiteral("as_of"), wednesday.toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("data_state"), QStringLiteral("live")},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
