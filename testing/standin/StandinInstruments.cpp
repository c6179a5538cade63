// The stand-in's instruments: a rough likeness of each market's price, liveliness and order
// sizes. Tick sizes are not here: they come from the terminal's own table.
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include "StandinMarket.h"
#include "core/fnv1a.h"
#include "market/CryptoSymbols.h"

namespace quorvane::standin {
namespace {

using K = AssetKind;

constexpr InstrumentSpec kInstruments[] = {
    // symbol, kind, start price, events/s, book step (ticks), depth scale (steps), lot, mean lots
    {"ES", K::Future, 6050.00, 60, 1, 2, 1, 4},
    {"MES", K::Future, 6050.00, 40, 1, 2, 1, 6},
    {"NQ", K::Future, 21400.00, 50, 1, 8, 1, 2},
    {"MNQ", K::Future, 21400.00, 40, 1, 8, 1, 5},
    {"YM", K::Future, 43800, 25, 1, 4, 1, 2},
    {"RTY", K::Future, 2380.0, 25, 1, 3, 1, 2},
    {"CL", K::Future, 71.50, 40, 1, 2, 1, 3},
    {"GC", K::Future, 2650.0, 30, 1, 3, 1, 2},
    {"SI", K::Future, 31.00, 15, 1, 2, 1, 1},
    {"NG", K::Future, 3.400, 20, 1, 2, 1, 2},
    {"ZN", K::Future, 110.0, 25, 1, 2, 1, 10},
    {"6E", K::Future, 1.0500, 25, 1, 2, 1, 3},
    {"SPY", K::Equity, 605.00, 60, 1, 4, 100, 3},
    {"QQQ", K::Equity, 525.00, 50, 1, 4, 100, 3},
    {"IWM", K::Equity, 235.00, 35, 1, 2, 100, 3},
    {"AAPL", K::Equity, 232.00, 50, 1, 3, 100, 2},
    {"MSFT", K::Equity, 440.00, 40, 1, 4, 100, 2},
    {"NVDA", K::Equity, 138.00, 60, 1, 3, 100, 4},
    {"TSLA", K::Equity, 420.00, 55, 1, 8, 100, 2},
    {"AMZN", K::Equity, 225.00, 40, 1, 3, 100, 2},
    {"META", K::Equity, 620.00, 35, 1, 8, 100, 1},
    // The volatility index's bars and quote follow its level rule (StandinVolatilityIndex.h),
    // and so does its book: it opens at the level and its order flow leans back to it, so the
    // gateway prints the VIX the service quotes.
    {"VIX", K::Equity, 18.00, 6, 1, 2, 100, 2},
    // Made-up low-priced names for the penny board: quiet books, big lots.
    {"AXQR", K::Equity, 3.42, 4, 1, 2, 100, 30},
    {"BLZR", K::Equity, 6.85, 5, 1, 2, 100, 25},
    {"CRVX", K::Equity, 2.17, 3, 1, 2, 100, 40},
    {"DYNQ", K::Equity, 8.90, 6, 1, 2, 100, 20},
    {"EZRX", K::Equity, 4.55, 4, 1, 2, 100, 35},
    {"FLXN", K::Equity, 1.38, 3, 1, 2, 100, 60},
    {"GRVT", K::Equity, 7.62, 5, 1, 2, 100, 22},
    {"HVRN", K::Equity, 5.09, 4, 1, 2, 100, 28},
    {"JLTX", K::Equity, 2.94, 3, 1, 2, 100, 45},
    {"KYRO", K::Equity, 9.35, 6, 1, 2, 100, 18},
    {"LUMX", K::Equity, 3.76, 4, 1, 2, 100, 33},
    {"MRKQ", K::Equity, 1.82, 3, 1, 2, 100, 55},
    {"NOVX", K::Equity, 6.21, 5, 1, 2, 100, 24},
    {"OPTQ", K::Equity, 4.03, 4, 1, 2, 100, 36},
    {"PLZM", K::Equity, 8.14, 5, 1, 2, 100, 21},
    {"QRXN", K::Equity, 2.58, 3, 1, 2, 100, 48},
    {"BTC-PERP", K::Crypto, 97000.00, 45, 500, 4, 0.001, 40},
    {"ETH-PERP", K::Crypto, 3400.00, 40, 20, 4, 0.01, 30},
    {"SOL-PERP", K::Crypto, 215.00, 30, 2, 4, 0.1, 25},
};

} // namespace

QString canonicalMarketSymbol(const QString& symbol) { return canonicalUserSymbol(symbol); }

InstrumentSpec instrumentFor(const QString& canonicalSymbol) {
    const QByteArray utf8 = canonicalSymbol.toUtf8();
    for (const InstrumentSpec& spec : kInstruments)
        if (utf8 == spec.symbol)
            return spec;
    // Unknown symbols still trade: a quiet equity whose price the name decides.
    const uint64_t h = fnv1a64(utf8.constData(), static_cast<size_t>(utf8.size()));
    InstrumentSpec spec{nullptr, isCryptoSymbol(canonicalSymbol) ? K::Crypto : K::Equity, 0, 20, 1, 2, 100, 2};
    spec.startPrice = 20.0 + static_cast<double>(h % 48000) / 100.0;
    if (spec.kind == K::Crypto)
        spec.lotSize = 1;
    return spec;
}

QJsonObject symbolSearchJson(const QString& query, int limit) {
    const QString q = query.trimmed().toUpper();
    const int cap = limit > 0 ? limit : 25;
    static const char* const kKindNames[] = {"future", "equity", "crypto"};
    QJsonArray rows;
    if (!q.isEmpty())
        for (const bool prefixPass : {true, false})
            for (const InstrumentSpec& spec : kInstruments) {
                const QString symbol = QString::fromLatin1(spec.symbol);
                if (rows.size() >= cap || symbol.startsWith(q) != prefixPass || !symbol.contains(q))
                    continue;
                rows.append(
                    QJsonObject{{QStringLiteral("ticker"), symbol},
                                {QStringLiteral("name"),
                                 QStringLiteral("%1 (%2)").arg(symbol, QLatin1String(kKindNames[int(spec.kind)]))}});
            }
    return QJsonObject{{QStringLiteral("query"), query}, {QStringLiteral("rows"), rows}};
}

} // namespace quorvane::standin
