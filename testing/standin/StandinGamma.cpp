// The stand-in's dealer gamma: a document shaped as the service publishes it, built around
// the simulated market's live price, so the gamma surfaces of a terminal started against the
// stand-in show walls, a flip and a ladder that move with the market.
#include "StandinServer.h"

#include "HttpService.h"
#include "StandinGexExpiries.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cmath>

#include "market/NewYorkClock.h"

namespace quorvane::standin {
namespace {

using testkit::HttpReply;
using testkit::HttpRequestRecord;

// Both replies take the same path: the symbol's simulated market is advanced to the system clock,
// its last price gives a strike step, and that price snapped to the step becomes the at-the-money
// strike. Walls, flip and max pain are then whole numbers of steps from that strike. The full
// document and the short level list use the same offsets, so an offset changed in one must be
// changed in the other. The market must be advanced before its price is read, or the levels would
// be built on an older price.
int64_t standinGammaNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A round strike step of about a thousandth of the price (5 for ES, 25 for NQ, 0.5 for SPY).
double standinGammaStep(double price) {
    // The floor of 0.01 keeps log10 away from zero and negative input; a price of 10 or less
    // therefore gets a step of 0.01.
    const double raw = std::max(price / 1000.0, 0.01);
    // The power of ten at or below raw, so the multiples tried next round the step up, not to the
    // nearest. A price of 21400 gives raw 21.4 and magnitude 10; 10 is too small, so the step is
    // 25.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.5, 5.0, 10.0})
        if (raw <= m * magnitude)
            return m * magnitude;
    // Reached only if log10 or pow rounds so that raw ends up a hair above ten times the
    // magnitude.
    return 10 * magnitude;
}

// Nearest multiple of step, which must not be zero: 21413 with a step of 25 is 856.52 steps, so
// 857 steps, or 21425.
double standinGammaSnap(double price, double step) { return std::round(price / step) * step; }

// The dealers' net gamma recomputed at spots around the live price, now and half an hour on,
// crossing zero at the flip: long gamma above it, short below, as the strikes' shape says.
QJsonObject standinGammaProjection(double spot, double atm, double step) {
    // Must equal the gexFlip that gexReply publishes. As spot lies within half a step of atm, it
    // stays above the flip, in line with the "positive" regime.
    const double flip = atm - step;
    QJsonArray axis, now, later;
    // 81 spots half a step apart cover the same 20 steps either side as the strike ladder; j = -2
    // lands on the flip.
    for (int j = -40; j <= 40; ++j) {
        const double s = atm + j * step / 2;
        axis.append(s);
        // Carries the sign and levels off far from the flip: six steps above it the factor is
        // tanh(1), about 0.76.
        const double shape = std::tanh((s - flip) / (6 * step));
        // The factor s * s is never negative, so the curve changes sign only where shape does.
        now.append(2.0e5 * s * s * shape);
        // The same curve at 80 percent, so both horizons cross zero at one price and the flip
        // array repeats it.
        later.append(1.6e5 * s * s * shape);
    }
    // net_gex, flip, live_contracts and expired_oi_share are ordered as horizons_min, and each
    // net_gex row runs parallel to spot_axis.
    return QJsonObject{
        {"kind", "model_projection"},
        {"iv_source", "chain_iv_held_constant"},
        {"oi_basis", "frozen_at_cycle"},
        {"greeks_assumptions", QJsonObject{{"risk_free", 0.045}, {"dividend_yield", 0.013}, {"stale", false}}},
        {"contracts", 820},
        {"total_oi", 1.9e6},
        {"spot_ref", spot},
        {"spot_axis", axis},
        {"horizons_min", QJsonArray{0, 30}},
        {"net_gex", QJsonArray{now, later}},
        {"flip", QJsonArray{flip, flip}},
        {"live_contracts", QJsonArray{820, 760}},
        {"expired_oi_share", QJsonArray{0, 0.07}}};
}

} // namespace

HttpReply StandinServer::gexReply(const HttpRequestRecord& request) {
    const QString symbol = request.queryItem(QStringLiteral("symbol")).trimmed().toUpper();
    // Checked before the market is asked for the symbol, so a blank name never reaches it.
    if (symbol.isEmpty())
        return HttpReply::json(R"({"error":"symbol required"})", 400);
    SymbolMarket& m = m_market->symbol(symbol);
    m.advanceTo(standinGammaNowNs(), nullptr);
    const double spot = m.lastPrice();
    const double step = standinGammaStep(spot);
    const double atm = standinGammaSnap(spot, step);
    QJsonArray strikes;
    // 41 strikes, lowest first. Net gamma turns from about -6.8e6 at i = -1 to +1.4e7 at i = 0,
    // which is why the flip sits one step below the money.
    for (int i = -20; i <= 20; ++i) {
        const double k = atm + i * step;
        // Calls dominate above the money, puts below; the shape peaks near the walls.
        const double callGex = std::exp(-std::pow((i - 6) / 5.0, 2)) * 1.2e8;
        // Puts are kept negative so that net is a plain sum; put_oi negates them again to give a
        // positive count. The peak at i = -7 has to match putWall, as the call peak at i = 6 has
        // to match callWall.
        const double putGex = -std::exp(-std::pow((i + 7) / 5.0, 2)) * 1.0e8;
        strikes.append(QJsonObject{{"strike", k},
                                   {"call_gex", callGex},
                                   {"put_gex", putGex},
                                   {"net_gex", callGex + putGex},
                                   {"call_gex_vol", callGex * 0.4},
                                   {"put_gex_vol", putGex * 0.5},
                                   {"zero_dte_gex", (callGex + putGex) * 0.3},
                                   {"call_oi", std::round(callGex / 1e4)},
                                   {"put_oi", std::round(-putGex / 1e4)}});
    }
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // Prices scale with the step, while regime, totalGex and zeroDtePct are constants and are not
    // summed from the strikes.
    const QJsonObject doc{{"symbol", symbol},
                          {"spot", spot},
                          {"callWall", atm + 6 * step},
                          {"putWall", atm - 7 * step},
                          {"gexFlip", atm - step},
                          {"maxPain", atm},
                          {"volTrigger", atm - 2 * step},
                          {"emHigh", atm + 10 * step},
                          {"emLow", atm - 10 * step},
                          {"regime", "positive"},
                          {"totalGex", 2.4e9},
                          {"zeroDtePct", 38},
                          {"updatedAt", now},
                          {"strikes", strikes},
                          {"projection", standinGammaProjection(spot, atm, step)},
                          {"expiries", standinGexExpiries(atm, step, QDateTime::currentMSecsSinceEpoch())},
                          {"topLevels", QJsonArray{QJsonObject{{"price", atm + 6 * step}, {"gamma", 1.2e8}},
                                                   QJsonObject{{"price", atm - 7 * step}, {"gamma", -1.0e8}}}}};
    return HttpReply::json(QJsonDocument(doc).toJson(QJsonDocument::Compact));
}

// Blank items are skipped, so "es,,nq" yields ES and NQ, and a list of blanks still gets an ok
// reply with no entries. A symbol named twice is answered twice.
HttpReply StandinServer::gammaLevelsReply(const HttpRequestRecord& request) {
    QJsonArray entries;
    for (const QString& raw : request.queryItem(QStringLiteral("symbols")).split(QLatin1Char(','))) {
        const QString symbol = raw.trimmed().toUpper();
        if (symbol.isEmpty())
            continue;
        SymbolMarket& m = m_market->symbol(symbol);
        m.advanceTo(standinGammaNowNs(), nullptr);
        const double step = standinGammaStep(m.lastPrice());
        const double atm = standinGammaSnap(m.lastPrice(), step);
        entries.append(QJsonObject{{"symbol", symbol},
                                   {"levels", QJsonArray{QJsonObject{{"label", "Call Wall"}, {"price", atm + 6 * step}},
                                                         QJsonObject{{"label", "Put Wall"}, {"price", atm - 7 * step}},
                                                         QJsonObject{{"label", "GEX Flip"}, {"price", atm - step}},
                                                         QJsonObject{{"label", "Max Pain"}, {"price", atm}}}}});
    }
    // Captured at today's cash open.
    const QDateTime capture = QDateTime::fromMSecsSinceEpoch(regularSessionOn(QDate::currentDate()).openMs, Qt::UTC);
    const QJsonObject doc{{"ok", true}, {"capturedAt", capture.toString(Qt::ISODateWithMs)}, {"symbols", entries}};
    return HttpReply::json(QJsonDocument(doc).toJson(QJsonDocument::Compact));
}

} // namespace quorvane::standin
