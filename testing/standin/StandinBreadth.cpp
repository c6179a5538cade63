// Screener and headline indices, computed from the simulated market at the instant asked.
#include "StandinBreadth.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

#include "StandinDocuments.h"
#include "StandinMarket.h"
#include "StandinVolatilityIndex.h"
#include "market/FloorDiv.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"

namespace quorvane::standin {
namespace {

// Builds two JSON documents from the equity snapshots and the simulated market at one instant. The
// screener lists the snapshots that are not funds, then adds generated names whose day is tied to
// SPY's change, so the snapshot loop has to run before the generating loop. The index document
// scales fund prices, samples the VIX level twice and derives the dollar index from the euro
// future, which it first moves on to the instant asked.
constexpr int64_t kDaySec = 86400;

// The movers' short sector words, as the screener spells them.
QString screenerSector(const QString& shortName) {
    static const QHash<QString, QString> names = {
        {"Tech", "Technology"},        {"Energy", "Energy"},
        {"Media", "Communication Services"}, {"Auto", "Consumer Cyclical"},
        {"Metal", "Basic Materials"},  {"Crypto", "Financials"},
    };
    // A word with no entry comes back unchanged, so a new short sector reaches the screener under
    // its own spelling.
    return names.value(shortName, shortName);
}

double round2(double v) { return std::round(v * 100) / 100; }

// The symbol pattern below has 90 distinct first pairs of letters; from i = 90 on the last letter
// moves from X to Y, so BAFX (i = 0) and BAFY (i = 90) stay apart. Three last letters keep symbols
// unique up to 270 names.
constexpr int kLargeCapFiller = 110;

// The cash equity session's state at the instant, as the screener names it.
QString equityMarketState(int64_t nowMs) {
    // The phase is asked for in whole seconds, hence the division by 1000. Any phase without its
    // own case, holidays and nights included, reads as CLOSED.
    switch (sessionPhaseAt(floorDiv(nowMs, int64_t(1000)), false, isUsMarketHoliday)) {
    case PhasePreMarket:
        return QStringLiteral("PRE");
    case PhaseRegular:
        return QStringLiteral("REGULAR");
    case PhaseAfterHours:
        return QStringLiteral("POST");
    default:
        return QStringLiteral("CLOSED");
    }
}

// The last close at or before the instant, from hourly bars of the day before it.
double priceAt(SymbolMarket& m, int64_t atSec) {
    // With no bar in that day the current price stands in, so the caller sees no change instead of
    // a jump from zero.
    const std::vector<Bar> bars = m.timeBars(3600, atSec - kDaySec, atSec + 1);
    return bars.empty() ? m.lastPrice() : bars.back().close;
}

} // namespace

QByteArray stockScreenerJson(const QList<EquitySnapshot>& equities, int64_t nowMs) {
    QJsonArray stocks;
    double marketChange = 0;
    for (const EquitySnapshot& e : equities) {
        // SPY is read before the Index test, which would otherwise skip it if it is filed as a
        // fund. Without SPY in the list the market change stays 0 and the generated names move on
        // their own wander alone.
        if (e.symbol == QLatin1String("SPY"))
            marketChange = e.change;
        if (e.sector == QLatin1String("Index"))
            continue;
        stocks.append(QJsonObject{{"symbol", e.symbol},
                                  {"sector", screenerSector(e.sector)},
                                  {"price", e.last},
                                  {"changePercent", e.change * 100},
                                  {"volume", e.volume},
                                  {"fiftyTwoWeekHigh", e.yearHigh},
                                  {"fiftyTwoWeekLow", e.yearLow}});
    }
    // The rest of the large-cap universe: each name follows the market with its own beta and a
    // wander of its own, so breadth leans with the index and still has two sides.
    static const char* const kSectors[] = {"Technology",        "Energy",          "Communication Services",
                                           "Consumer Cyclical", "Basic Materials", "Financials"};
    static const char kConsonants[] = "BCDFGHJKLMNPRSTVWZ";
    static const char kVowels[] = "AEIOU";
    for (int i = 0; i < kLargeCapFiller; ++i) {
        const QString symbol = QStringLiteral("%1%2%3%4")
                                   .arg(QLatin1Char(kConsonants[i % 18]))
                                   .arg(QLatin1Char(kVowels[(i / 18) % 5]))
                                   .arg(QLatin1Char(kConsonants[(i * 7 + 3) % 18]))
                                   .arg(QLatin1Char('X' + char((i / 90) % 3)));
        // The key rests on the index alone, and each trait draws with its own salt, so a name
        // keeps its beta, base price and size from one request to the next. A draw of 0.5 gives a
        // beta of 1.05.
        const uint64_t key = docnoise::mix(docnoise::keyOf("large-cap"), uint64_t(i));
        const double beta = 0.6 + 0.9 * docnoise::unit(key, 1);
        const double change = beta * marketChange + 0.012 * docnoise::drift(key, 2, nowMs);
        // The base price is fixed and the change is applied to it, so price and percentage agree:
        // a base of 220 with a change of 0.01 gives 222.20.
        const double price = std::round((40.0 + 360.0 * docnoise::unit(key, 3)) * (1.0 + change) * 100) / 100;
        const double volume =
            std::round((2.0e6 + 2.8e7 * docnoise::unit(key, 4)) * (0.6 + 0.4 * docnoise::unit(key, 5, nowMs / 60000)));
        // High and low are multiples of the current price; draws of 0.5 give 1.23 and 0.77 times
        // it.
        stocks.append(
            QJsonObject{{"symbol", symbol},
                        {"sector", kSectors[i % 6]},
                        {"price", price},
                        {"changePercent", std::round(change * 10000) / 100},
                        {"volume", volume},
                        {"fiftyTwoWeekHigh", std::round(price * (1.08 + 0.3 * docnoise::unit(key, 6)) * 100) / 100},
                        {"fiftyTwoWeekLow", std::round(price * (0.62 + 0.3 * docnoise::unit(key, 7)) * 100) / 100}});
    }
    return QJsonDocument(QJsonObject{{"stocks", stocks},
                                     {"marketState", equityMarketState(nowMs)},
                                     {"quoteAsOfMs", double(nowMs)}})
        .toJson(QJsonDocument::Compact);
}

QByteArray macroIndicesJson(const QList<EquitySnapshot>& equities, Market& market, int64_t nowMs) {
    QJsonArray indices;
    // The change is taken from the unrounded values and rounded once, so it can differ by 0.01
    // from the difference of two rounded prices.
    const auto add = [&](const char* symbol, double last, double previous) {
        indices.append(QJsonObject{{"symbol", symbol}, {"last_price", round2(last)}, {"change", round2(last - previous)}});
    };
    // Cash indices as multiples of the funds that track them.
    const struct {
        const char* index;
        const char* fund;
        double scale;
    } tracked[] = {{"SPX", "SPY", 10.0}, {"NDX", "QQQ", 40.8}, {"RUT", "IWM", 10.1}};
    // An index is left out when its fund is missing or has no previous close. SPY at 600 after 594
    // gives SPX 6000 with a change of 60.
    for (const auto& t : tracked)
        for (const EquitySnapshot& e : equities)
            if (e.symbol == QLatin1String(t.fund) && e.prevClose > 0)
                add(t.index, e.last * t.scale, e.prevClose * t.scale);
    const int64_t nowSec = nowMs / 1000;
    // The earlier level is the one exactly 24 hours before, not a session's close.
    add("VIX", vixLevel(nowSec), vixLevel(nowSec - kDaySec));
    // The dollar index moves against the euro, its heaviest member.
    SymbolMarket& euro = market.symbol(QStringLiteral("6E"));
    // The clock is in milliseconds and the market takes nanoseconds. This must come before
    // lastPrice(), which would otherwise give the price of an earlier instant.
    euro.advanceTo(nowMs * 1000000, nullptr);
    const double euroNow = euro.lastPrice();
    const double euroBefore = priceAt(euro, nowSec - kDaySec);
    // The index is inverse to the euro and anchored at 105 for a euro of 1.05; at 1.10 it reads
    // 100.23. The test keeps a zero price out of the divisions and drops DXY instead.
    if (euroNow > 0 && euroBefore > 0)
        add("DXY", 105.0 * 1.05 / euroNow, 105.0 * 1.05 / euroBefore);
    return QJsonDocument(QJsonObject{{"indices", indices}}).toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
