// Chart-service symbol form; see ChartFetchSymbol.h.
#include "market/ChartFetchSymbol.h"

#include "market/CryptoSymbols.h"

#include <QSet>
#include <array>

namespace quorvane {
namespace {

const QSet<QString>& cryptoRoots() {
    static const QSet<QString> roots = [] {
        QSet<QString> s;
        const QString all =
            QStringLiteral("BTC ETH SOL XRP DOGE ADA AVAX LINK DOT LTC BCH MATIC SHIB TRX UNI ATOM ETC XLM NEAR "
                           "APT ARB OP SUI INJ TIA SEI PEPE WIF BNB TON AAVE MKR");
        for (const QString& root : all.split(u' '))
            s.insert(root);
        return s;
    }();
    return roots;
}

// The order matters: with "USDT" tried before "-USDT", BTC-USDT would be cut to "BTC-", which is
// no root.
constexpr std::array<const char*, 4> kSuffixes{"-PERP", "-USDT", "-USD", "USDT"};

// The coin root the symbol names, or an empty text.
QString coinRoot(const QString& symbol) {
    QString t = symbol.trimmed().toUpper();
    for (const char* suffix : kSuffixes) {
        if (t.endsWith(QLatin1String(suffix))) {
            t.chop(qsizetype(qstrlen(suffix)));
            break;
        }
    }
    // A text that was nothing but a suffix is empty by now, and the set holds no empty name, so it
    // names no coin.
    return cryptoRoots().contains(t) ? t : QString();
}

} // namespace

QString chartFetchSymbol(const QString& symbol) {
    const QString root = coinRoot(symbol);
    // Anything else goes back with its own case and spaces, since the trimming was done on a copy.
    return root.isEmpty() ? symbol : root + QStringLiteral("-USD");
}

bool isChartCoinSymbol(const QString& symbol) { return !coinRoot(symbol).isEmpty(); }

// Neither check covers the other: BTC/USD is known only to the first, SHIBUSDT only to the second.
bool isCoinSymbol(const QString& symbol) { return isCryptoSymbol(symbol) || isChartCoinSymbol(symbol); }

} // namespace quorvane
