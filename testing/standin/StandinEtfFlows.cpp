// "/api/panels/etf-flows": sixteen large funds with net creations (+) and redemptions (−) over
// one, five and thirty days in millions of dollars, assets, last price and day change; flows
// swing around each fund's own habit, so the inflow and outflow blocks both fill.
#include "StandinDocuments.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace quorvane::standin {

namespace {

// Builds one compact JSON document from a constant table. Each fund's symbol becomes its noise
// key, and the salts 1 to 5 give separate drift readings at the clock's time, which bend the table
// figures. The one-day flow is worked out from the five-day flow and the last price from the day
// change, so these pairs agree within a row. Nothing is kept between calls: the movement comes
// from the seed and time in the clock.
struct FlowFund {
    const char* symbol;
    const char* name;
    double aumMusd;
    double price;
    double habit; // the usual five-day flow, millions
};

const FlowFund kFlowFunds[] = {
    {"SPY", "SPDR S&P 500", 560000, 548.0, 2400},         {"IVV", "iShares Core S&P 500", 520000, 551.0, 1500},
    {"QQQ", "Invesco QQQ", 290000, 476.0, 900},           {"IWM", "iShares Russell 2000", 62000, 207.0, -350},
    {"TLT", "iShares 20+ Yr Treasury", 58000, 92.0, 600}, {"HYG", "iShares High Yield Corp", 15000, 78.0, -420},
    {"LQD", "iShares IG Corporate", 31000, 108.0, 250},   {"GLD", "SPDR Gold Shares", 72000, 231.0, 380},
    {"SLV", "iShares Silver", 13000, 27.0, -60},          {"USO", "United States Oil", 1400, 78.0, -45},
    {"XLF", "Financial Select SPDR", 41000, 46.5, 310},   {"XLE", "Energy Select SPDR", 36000, 92.0, -280},
    {"EEM", "iShares MSCI EM", 18000, 43.0, -190},        {"EFA", "iShares MSCI EAFE", 54000, 79.0, 140},
    {"ARKK", "ARK Innovation", 6200, 48.0, -75},          {"IBIT", "iShares Bitcoin Trust", 21000, 39.0, 520},
};

} // namespace

QByteArray etfFlowsJson(const DocumentClock& clock) {
    QJsonArray rows;
    for (const FlowFund& f : kFlowFunds) {
        const uint64_t key = docnoise::keyOf(f.symbol);
        const auto wander = [&](uint64_t salt) { return docnoise::drift(clock.seed, key + salt, clock.nowMs); };
        // The size of the habit without its sign sets the swing, so outflow funds wander as widely
        // as inflow funds. The factor 1.1 lets a flow cross zero: IWM has a habit of -350, and a
        // drift of 1 gives -350 + 385 = 35.
        const double scale = std::abs(f.habit);
        const double flow5 = f.habit + 1.1 * scale * wander(1);
        const double flow1 = 0.25 * flow5 + 0.35 * scale * wander(2);
        const double flow30 = 4.5 * f.habit + 3.0 * scale * wander(3);
        // A percentage, not a fraction, hence the division by 100 in the price: with a drift of 1,
        // SPY goes from 548.00 to 555.67.
        const double change = 1.4 * wander(4);
        rows.append(QJsonObject{
            {QStringLiteral("symbol"), QString::fromLatin1(f.symbol)},
            {QStringLiteral("display_name"), QString::fromLatin1(f.name)},
            {QStringLiteral("flow_1d_musd"), docnoise::rounded(flow1, 1)},
            {QStringLiteral("flow_5d_musd"), docnoise::rounded(flow5, 1)},
            {QStringLiteral("flow_30d_musd"), docnoise::rounded(flow30, 1)},
            {QStringLiteral("aum_musd"), docnoise::rounded(f.aumMusd * (1.0 + 0.02 * wander(5)), 0)},
            {QStringLiteral("last_price"), docnoise::rounded(f.price * (1.0 + change / 100.0), 2)},
            {QStringLiteral("change_pct"), docnoise::rounded(change, 2)},
        });
    }
    const QJsonObject root{{QStringLiteral("rows"), rows}, {QStringLiteral("as_of_ms"), double(clock.nowMs)}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
