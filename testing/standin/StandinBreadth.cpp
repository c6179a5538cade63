// Screener and headline indices, computed from the simulated market at the instant asked.
#include "StandinBreadth.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

#include "StandinMarket.h"
#include "StandinVolatilityIndex.h"

namespace quorvane::standin {
namespace {

constexpr int64_t kDaySec = 86400;

// The movers' short sector words, as the screener spells them.
QString screenerSector(const QString& shortName) {
    static const QHash<QString, QString> names = {
        {"Tech", "Technology"},        {"Energy", "Energy"},
        {"Media", "Communication Services"}, {"Auto", "Consumer Cyclical"},
        {"Metal", "Basic Materials"},  {"Crypto", "Financials"},
    };
    return names.value(shortName, shortName);
}

double round2(double v) { return std::round(v * 100) / 100; }

// The last close at or before the instant, from hourly bars of the day before it.
double priceAt(SymbolMarket& m, int64_t atSec) {
    const std::vector<Bar> bars = m.timeBars(3600, atSec - kDaySec, atSec + 1);
    return bars.empty() ? m.lastPrice() : bars.back().close;
}

} // namespace

QByteArray stockScreenerJson(const QList<EquitySnapshot>& equities) {
    QJsonArray stocks;
    for (const EquitySnapshot& e : equities) {
        if (e.sector == QLatin1String("Index"))
            continue;
        stocks.append(QJsonObject{{"symbol", e.symbol},
                                  {"sector", screenerSector(e.sector)},
                                  {"price", e.last},
                                  {"changePercent", e.change * 100},
                                  {"fiftyTwoWeekHigh", e.yearHigh},
                                  {"fiftyTwoWeekLow", e.yearLow}});
    }
    return QJsonDocument(QJsonObject{{"stocks", stocks}}).toJson(QJsonDocument::Compact);
}

QByteArray macroIndicesJson(const QList<EquitySnapshot>& equities, Market& market, int64_t nowMs) {
    QJsonArray indices;
    const auto add = [&](const char* symbol, double last, double previous) {
        indices.append(QJsonObject{{"symbol", symbol}, {"last_price", round2(last)}, {"change", round2(last - previous)}});
    };
    // Cash indices as multiples of the funds that track them.
    const struct {
        const char* index;
        const char* fund;
        double scale;
    } tracked[] = {{"SPX", "SPY", 10.0}, {"NDX", "QQQ", 40.8}, {"RUT", "IWM", 10.1}};
    for (const auto& t : tracked)
        for (const EquitySnapshot& e : equities)
            if (e.symbol == QLatin1String(t.fund) && e.prevClose > 0)
                add(t.index, e.last * t.scale, e.prevClose * t.scale);
    const int64_t nowSec = nowMs / 1000;
    add("VIX", vixLevel(nowSec), vixLevel(nowSec - kDaySec));
    // The dollar index moves against the euro, its heaviest member.
    SymbolMarket& euro = market.symbol(QStringLiteral("6E"));
    euro.advanceTo(nowMs * 1000000, nullptr);
    const double euroNow = euro.lastPrice();
    const double euroBefore = priceAt(euro, nowSec - kDaySec);
    if (euroNow > 0 && euroBefore > 0)
        add("DXY", 105.0 * 1.05 / euroNow, 105.0 * 1.05 / euroBefore);
    return QJsonDocument(QJsonObject{{"indices", indices}}).toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
