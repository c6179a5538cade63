// The gamma symbol table: listed index, ETF and stock symbols, the two crypto families and
// the futures roots (with their micros) that the service publishes gamma for.
#include "data/gamma/GexSymbol.h"

#include <QStringView>

#include <array>

#include "market/FuturesMonthCodes.h"

namespace quorvane {
namespace {

constexpr std::array<const char*, 23> kGexListed = {"SPY",  "QQQ",  "SPX",  "NDX",  "GLD",  "SLV",   "IWM",  "DIA",
                                                    "TLT",  "NVDA", "TSLA", "AAPL", "MSFT", "GOOGL", "AMZN", "META",
                                                    "IBIT", "AMD",  "PLTR", "COIN", "MSTR", "NFLX",  "AVGO"};

struct GexAlias {
    const char* symbol;
    const char* gamma;
};

constexpr std::array<GexAlias, 8> kGexCrypto = {{{"BTC", "BTC"},
                                                 {"BTCUSD", "BTC"},
                                                 {"BTCUSDT", "BTC"},
                                                 {"BTC-PERP", "BTC"},
                                                 {"ETH", "ETH"},
                                                 {"ETHUSD", "ETH"},
                                                 {"ETHUSDT", "ETH"},
                                                 {"ETH-PERP", "ETH"}}};

// Tested in this order; the first root that matches names the gamma symbol.
constexpr std::array<GexAlias, 11> kGexFuturesRoots = {{{"ES", "ES"},
                                                        {"NQ", "NQ"},
                                                        {"GC", "GC"},
                                                        {"RTY", "RTY"},
                                                        {"SI", "SI"},
                                                        {"YM", "YM"},
                                                        {"MYM", "YM"},
                                                        {"MES", "ES"},
                                                        {"MNQ", "NQ"},
                                                        {"MGC", "GC"},
                                                        {"M2K", "RTY"}}};

// The root itself, or the root plus one month code and one or two digits.
bool gexMatchesRoot(QStringView r, QLatin1StringView root) {
    if (!r.startsWith(root))
        return false;
    const QStringView rest = r.mid(root.size());
    return rest.isEmpty() || isContractTail(rest);
}

} // namespace

QString gexSymbolFor(const QString& symbol) {
    const QString u = symbol.trimmed().toUpper();
    if (u.isEmpty())
        return {};
    for (const char* listed : kGexListed)
        if (u == QLatin1StringView(listed))
            return u;
    for (const GexAlias& c : kGexCrypto)
        if (u == QLatin1StringView(c.symbol))
            return QString::fromLatin1(c.gamma);
    // An exchange suffix goes only for the futures test; a leading full stop is no suffix.
    QStringView r(u);
    const qsizetype dot = u.indexOf(u'.');
    if (dot > 0)
        r = r.left(dot);
    for (const GexAlias& f : kGexFuturesRoots)
        if (gexMatchesRoot(r, QLatin1StringView(f.symbol)))
            return QString::fromLatin1(f.gamma);
    return {};
}

} // namespace quorvane
