// The stand-in's options documents around the simulated market's live price: the chain of one
// expiry ("/api/panels/options-chain", the next four Fridays on offer, "&expiry=" picks one)
// and the implied-volatility surface ("/api/panels/vol-surface"), priced with a volatility smile
// so that the options windows of a terminal started against the stand-in show a live market.
#include "StandinServer.h"

#include "HttpService.h"

#include <QDate>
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

int64_t standinOptionsNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A listed strike step of about a two-hundredth of the price (1 for SPY, 25 for ES).
double standinOptionsStep(double price) {
    // The 0.01 floor keeps the logarithm below defined when the price is zero or negative.
    const double raw = std::max(price / 200.0, 0.01);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    // The raw width is rounded up to the next round step. A price of 190 gives 0.95 with a
    // magnitude of 0.1, so 0.1, 0.25 and 0.5 are too small and the step is 1.
    for (double m : {1.0, 2.5, 5.0, 10.0})
        if (raw <= m * magnitude)
            return m * magnitude;
    // Mathematically the loop has returned by now; this catches rounding at the edge of a decade
    // and gives the same step as the last multiplier.
    return 10 * magnitude;
}

// A skewed smile: puts richer than calls, the short end above the long one.
double standinOptionsIv(double spot, double strike, double years) {
    // Spot and strike must both be above zero. With 100 spot and a month to go, strike 90 gets
    // about 0.237 and strike 110 about 0.163: the linear term tilts the curve and the square lifts
    // both wings.
    const double m = std::log(strike / spot);
    const double term = 0.15 + 0.05 * std::exp(-years * 6);
    return std::max(0.05, term - 0.35 * m + 1.8 * m * m);
}

// The normal distribution function, written with erfc so that far negative values keep their
// precision instead of cancelling to zero.
double standinOptionsN(double x) { return std::erfc(-x / std::sqrt(2.0)) / 2; }
double standinOptionsPdf(double x) { return std::exp(-x * x / 2) / std::sqrt(2 * M_PI); }

// Theta is per calendar day and vega per volatility point, not per year or per 1.00 of volatility.
struct StandinOptionQuote {
    double price, delta, gamma, theta, vega;
};

// Black-Scholes without dividends, at a fixed 4.5% rate. It divides by volatility and the root of
// time, so both must be positive; standinOptionsIv and standinOptionsYears keep them so with their
// floors.
StandinOptionQuote standinOptionsPrice(bool call, double s, double k, double t, double v) {
    constexpr double r = 0.045;
    const double sq = std::sqrt(t);
    const double d1 = (std::log(s / k) + (r + v * v / 2) * t) / (v * sq), d2 = d1 - v * sq;
    const double disc = k * std::exp(-r * t);
    StandinOptionQuote q{};
    q.price = call ? s * standinOptionsN(d1) - disc * standinOptionsN(d2)
                   : disc * standinOptionsN(-d2) - s * standinOptionsN(-d1);
    // The put's delta is the call's minus one, while gamma and vega are shared by both sides.
    q.delta = call ? standinOptionsN(d1) : standinOptionsN(d1) - 1;
    q.gamma = standinOptionsPdf(d1) / (s * v * sq);
    const double decay = -s * standinOptionsPdf(d1) * v / (2 * sq);
    // The interest part costs the call holder and favours the put holder, hence the two signs; 365
    // turns the yearly figure into a daily one.
    q.theta = (call ? decay - r * disc * standinOptionsN(d2) : decay + r * disc * standinOptionsN(-d2)) / 365.0;
    q.vega = s * standinOptionsPdf(d1) * sq / 100.0;
    return q;
}

QStringList standinOptionsFridays() {
    // The search starts tomorrow in UTC, so on a Friday the first expiry is a week away and the
    // list has no expiry that falls today.
    QDate d = QDateTime::currentDateTimeUtc().date().addDays(1);
    while (d.dayOfWeek() != Qt::Friday)
        d = d.addDays(1);
    QStringList out;
    for (int i = 0; i < 4; ++i)
        out.append(d.addDays(7 * i).toString(Qt::ISODate));
    return out;
}

double standinOptionsYears(const QString& expiry) {
    // An option stops at its expiry date's cash close.
    const QDateTime close =
        QDateTime::fromMSecsSinceEpoch(regularSessionOn(QDate::fromString(expiry, Qt::ISODate)).closeMs, Qt::UTC);
    // One day is the least time returned, so an expiry close at hand still prices without a
    // division by zero.
    return std::max(double(QDateTime::currentDateTimeUtc().secsTo(close)) / (365.0 * 86400.0), 1.0 / 365.0);
}

} // namespace

HttpReply StandinServer::optionsChainReply(const HttpRequestRecord& request) {
    const QString symbol = request.queryItem(QStringLiteral("symbol")).trimmed().toUpper();
    if (symbol.isEmpty())
        return HttpReply::json(R"({"error":"symbol required"})", 400);
    SymbolMarket& m = m_market->symbol(symbol);
    // The market is brought up to the wall clock before its last price is read, so the chain is
    // built around the current price.
    m.advanceTo(standinOptionsNowNs(), nullptr);
    const double spot = m.lastPrice();
    const QStringList expiries = standinOptionsFridays();
    // indexOf gives -1 for a missing or unlisted expiry, which becomes 0, the nearest Friday.
    const int selected = std::max(0, int(expiries.indexOf(request.queryItem(QStringLiteral("expiry")))));
    const double years = standinOptionsYears(expiries[selected]);
    const double step = standinOptionsStep(spot);
    // Centres the strikes on the grid: spot 603.2 with step 5 gives 605, and the chain runs from
    // 505 to 705.
    const double atm = std::round(spot / step) * step;
    QJsonArray entries;
    for (int i = -20; i <= 20; ++i) {
        const double k = atm + i * step;
        // Very cheap symbols reach zero within twenty steps, and the smile needs the logarithm of
        // a positive strike.
        if (!(k > 0))
            continue;
        const double iv = standinOptionsIv(spot, k, years);
        QJsonObject e{{"strike", k}};
        for (bool call : {true, false}) {
            const StandinOptionQuote q = standinOptionsPrice(call, spot, k, years, iv);
            const QString p = call ? QStringLiteral("call_") : QStringLiteral("put_");
            // The spread is 1% each way but at least a cent: 4.00 quotes 3.96 to 4.04, 0.30 quotes
            // 0.29 to 0.31. The bid stops at zero.
            const double half = std::max(0.01, q.price * 0.01);
            const double bid = std::max(0.0, std::round((q.price - half) * 100) / 100);
            e.insert(p + "bid", bid);
            e.insert(p + "ask", std::round((q.price + half) * 100) / 100);
            e.insert(p + "last", std::round(q.price * 100) / 100);
            e.insert(p + "iv", iv * 100);
            e.insert(p + "delta", q.delta);
            e.insert(p + "gamma", q.gamma);
            e.insert(p + "theta", q.theta);
            e.insert(p + "vega", q.vega);
            // Interest falls off as a bell around the middle strike: 40000 there, 14715 eight
            // steps away and 77 at the ends.
            const double interest = std::exp(-std::pow(i / 8.0, 2));
            e.insert(p + "oi", std::round(interest * 40000));
            e.insert(p + "volume", std::round(interest * 9000));
        }
        entries.append(e);
    }
    // The selected expiry is sent as an index into the expiries list, not as a date.
    const QJsonObject doc{{"underlying", symbol},
                          {"underlying_price", spot},
                          {"expiries", QJsonArray::fromStringList(expiries)},
                          {"selected_expiry", selected},
                          {"last_updated_ms", QDateTime::currentMSecsSinceEpoch()},
                          {"entries", entries}};
    return HttpReply::json(QJsonDocument(doc).toJson(QJsonDocument::Compact));
}

HttpReply StandinServer::volSurfaceReply(const HttpRequestRecord& request) {
    const QString symbol = request.queryItem(QStringLiteral("symbol")).trimmed().toUpper();
    if (symbol.isEmpty())
        return HttpReply::json(R"({"error":"symbol required"})", 400);
    SymbolMarket& m = m_market->symbol(symbol);
    m.advanceTo(standinOptionsNowNs(), nullptr);
    const double spot = m.lastPrice();
    // Twice the chain's step, so that thirteen strikes cover a wider range than the same number in
    // the chain.
    const double step = standinOptionsStep(spot) * 2;
    const double atm = std::round(spot / step) * step;
    const int dtes[] = {7, 14, 30, 60, 90, 180};
    QJsonArray strikes, dteList, grid;
    for (int i = -6; i <= 6; ++i)
        strikes.append(atm + i * step);
    for (int d : dtes) {
        dteList.append(d);
        QJsonArray column;
        // The strikes loop runs over the same offsets, so position i in each column belongs to
        // strike i. Rounding leaves percent with one decimal: 0.1803 becomes 18.0.
        for (int i = -6; i <= 6; ++i)
            column.append(std::round(standinOptionsIv(spot, atm + i * step, d / 365.0) * 1000) / 10);
        grid.append(column);
    }
    const QJsonObject doc{{"symbol", symbol}, {"spot", spot},      {"data_state", "live"},
                          {"strikes", strikes}, {"dtes", dteList}, {"iv_grid", grid}};
    return HttpReply::json(QJsonDocument(doc).toJson(QJsonDocument::Compact));
}

} // namespace quorvane::standin
