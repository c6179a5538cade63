// "/api/panels/sector-rotation": the eleven SPDR sector funds, read by the sector rotation
// table and the sector treemap alike, so the document carries both readers' keys: returns over
// one day to six months, strength against SPY over one and three months, price, the cyclical
// flag, SPY's own changes, the regime word and the data state.
#include "StandinDocuments.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace quorvane::standin {

namespace {

// beta scales only the market's part of a fund's moves in sectorMoves(), and price is the level
// before the one-month move is applied. cyclical picks the side a fund counts for when the regime
// is worked out.
struct SectorFund {
    const char* ticker;
    const char* name;
    bool cyclical;
    double weight; // share of SPY
    double price;
    double beta; // how hard it swings with the market
};

const SectorFund kSectorFunds[] = {
    {"XLK", "Technology", true, 0.31, 228.0, 1.25},
    {"XLF", "Financials", true, 0.13, 46.5, 1.05},
    {"XLV", "Health Care", false, 0.12, 148.0, 0.70},
    {"XLY", "Consumer Discretionary", true, 0.10, 201.0, 1.20},
    {"XLC", "Communication Services", true, 0.09, 96.0, 1.10},
    {"XLI", "Industrials", true, 0.08, 134.0, 1.00},
    {"XLP", "Consumer Staples", false, 0.06, 81.0, 0.55},
    {"XLE", "Energy", true, 0.04, 92.0, 0.90},
    {"XLU", "Utilities", false, 0.025, 76.0, 0.50},
    {"XLB", "Materials", true, 0.022, 90.0, 1.00},
    {"XLRE", "Real Estate", false, 0.028, 41.0, 0.80},
};

// Moves in percent, not fractions: 1.5 means 1.5 %.
struct SectorMoves {
    double d1, d5, m1, m3, m6;
};

// Mixes one market draw, which all funds share for a given seed and time, with a draw of the
// fund's own per horizon. With the market at 1.0, XLK (beta 1.25) gets 1.25 * 2.5 = 3.125 points
// of one-month move before its own part. The horizons are drawn apart, so the five-day move is not
// compounded from the one-day move.
SectorMoves sectorMoves(uint64_t seed, int i, int64_t nowMs) {
    const SectorFund& f = kSectorFunds[i];
    const uint64_t key = docnoise::keyOf(f.ticker);
    const double market = docnoise::drift(seed, 1, nowMs);
    const auto own = [&](uint64_t salt) { return docnoise::drift(seed, key + salt, nowMs); };
    return {f.beta * 0.8 * market + 0.9 * own(1), f.beta * 1.5 * market + 2.2 * own(2),
            f.beta * 2.5 * market + 4.0 * own(3), f.beta * 4.0 * market + 7.0 * own(4),
            f.beta * 6.0 * market + 10.0 * own(5)};
}

} // namespace

// Works in two passes, because strength against SPY needs SPY's own change, which is known only
// once all the funds' moves have been weighed together.
QByteArray sectorRotationJson(const DocumentClock& clock) {
    constexpr int n = int(std::size(kSectorFunds));
    SectorMoves moves[n];
    double spy1m = 0, spy3m = 0;
    for (int i = 0; i < n; ++i) {
        moves[i] = sectorMoves(clock.seed, i, clock.nowMs);
        // SPY is the weighted sum of its sectors: XLK at +4 % adds 0.31 * 4 = 1.24 points.
        spy1m += kSectorFunds[i].weight * moves[i].m1;
        spy3m += kSectorFunds[i].weight * moves[i].m3;
    }
    double cyclicalRs = 0, defensiveRs = 0;
    int cyclicals = 0, defensives = 0;
    QJsonArray sectors;
    for (int i = 0; i < n; ++i) {
        const SectorFund& f = kSectorFunds[i];
        const SectorMoves& m = moves[i];
        // A difference in percentage points, not a ratio: a fund at 3.0 with SPY at 1.2 scores
        // 1.8.
        const double rs1 = m.m1 - spy1m;
        (f.cyclical ? cyclicalRs : defensiveRs) += rs1;
        ++(f.cyclical ? cyclicals : defensives);
        // The price follows the one-month move, so the two agree: 228.00 at +2 % shows 232.56.
        sectors.append(QJsonObject{
            {QStringLiteral("ticker"), QString::fromLatin1(f.ticker)},
            {QStringLiteral("name"), QString::fromLatin1(f.name)},
            {QStringLiteral("cyclical"), f.cyclical},
            {QStringLiteral("price"), docnoise::rounded(f.price * (1.0 + m.m1 / 100.0), 2)},
            {QStringLiteral("change_1d_pct"), docnoise::rounded(m.d1, 2)},
            {QStringLiteral("change_5d_pct"), docnoise::rounded(m.d5, 2)},
            {QStringLiteral("change_1mo_pct"), docnoise::rounded(m.m1, 2)},
            {QStringLiteral("change_3mo_pct"), docnoise::rounded(m.m3, 2)},
            {QStringLiteral("change_6mo_pct"), docnoise::rounded(m.m6, 2)},
            {QStringLiteral("rs_1mo_vs_spy"), docnoise::rounded(rs1, 2)},
            {QStringLiteral("rs_3mo_vs_spy"), docnoise::rounded(m.m3 - spy3m, 2)},
        });
    }
    // Compares plain averages, in which a small fund counts as much as a large one. Means of 0.4
    // and -0.3 lead by 0.7, which is RISK-ON; a lead of exactly 0.5 is still ROTATION. The table
    // must keep at least one fund on either side, as both counts are divisors.
    const double lead = cyclicalRs / cyclicals - defensiveRs / defensives;
    const QString regime = lead > 0.5    ? QStringLiteral("RISK-ON")
                           : lead < -0.5 ? QStringLiteral("RISK-OFF")
                                         : QStringLiteral("ROTATION");
    const QJsonObject root{{QStringLiteral("sectors"), sectors},
                           {QStringLiteral("regime"), regime},
                           {QStringLiteral("spy_change_1mo_pct"), docnoise::rounded(spy1m, 2)},
                           {QStringLiteral("spy_change_3mo_pct"), docnoise::rounded(spy3m, 2)},
                           {QStringLiteral("data_state"), QStringLiteral("live")},
                           {QStringLiteral("as_of_ms"), double(clock.nowMs)}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
