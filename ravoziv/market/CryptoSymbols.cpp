// Crypto base assets and canonical user symbols; see CryptoSymbols.h.
#include "market/CryptoSymbols.h"

#include <QSet>
#include <array>

namespace quorvane {
namespace {

constexpr std::array<const char*, 7> kQuoteSuffixes{"PERPETUAL", "USDT", "USDC", "BUSD", "PERP", "USD", "EUR"};
constexpr std::array<QChar, 4> kSeparators{u'-', u'/', u'_', u':'};

const QSet<QString>& knownCryptoBases() {
    static const QSet<QString> bases = [] {
        QSet<QString> s;
        for (const char* perp : {"BTC-PERP", "ETH-PERP", "SOL-PERP"})
            s.insert(cryptoBaseAsset(QString::fromLatin1(perp)));
        return s;
    }();
    return bases;
}

} // namespace

QString cryptoBaseAsset(const QString& text) {
    QString u = text.trimmed().toUpper();
    if (u.isEmpty())
        return u;
    for (const QChar sep : kSeparators) {
        const qsizetype at = u.indexOf(sep);
        if (at >= 1) {
            u.truncate(at);
            break;
        }
    }
    for (const char* suffix : kQuoteSuffixes) {
        const QLatin1String s(suffix);
        if (u.size() > s.size() && u.endsWith(s)) {
            u.chop(s.size());
            break;
        }
    }
    return u;
}

bool isKnownCryptoBase(const QString& text) { return knownCryptoBases().contains(cryptoBaseAsset(text)); }

bool isCryptoSymbol(const QString& text) { return isKnownCryptoBase(cryptoBaseAsset(text)); }

QString canonicalUserSymbol(const QString& text) {
    const QString u = text.trimmed().toUpper();
    if (u.isEmpty())
        return {};
    const QString base = cryptoBaseAsset(u);
    if (knownCryptoBases().contains(base))
        return base + QStringLiteral("-PERP");
    return u;
}

QString reconcileCryptoSymbol(const QString& incoming, const QString& preferred) {
    if (!preferred.isEmpty() && cryptoBaseAsset(incoming) == cryptoBaseAsset(preferred))
        return preferred;
    return incoming;
}

const QStringList& symbolUniverse() {
    static const QStringList universe = [] {
        static constexpr const char* kFutures[] = {
            "ES", "NQ",  "YM", "RTY", "MES", "MNQ", "MYM", "M2K",  "CL",   "MCL",  "QM",   "GC",  "MGC",
            "SI", "SIL", "HG", "PL",  "PA",  "NG",  "QG",  "RB",   "HO",   "ZB",   "ZN",   "ZF",  "ZT",
            "UB", "ZC",  "ZS", "ZW",  "ZL",  "ZM",  "ZO",  "HE",   "LE",   "GF",   "6E",   "6B",  "6J",
            "6A", "6C",  "6S", "6M",  "6N",  "DX",  "VX",  "FDAX", "FESX", "FGBL", "FDXM", "FDXS"};
        static constexpr const char* kCrypto[] = {"BTC-PERP", "ETH-PERP", "SOL-PERP"};
        static constexpr const char* kFunds[] = {"SPY", "QQQ", "IWM",  "DIA", "VIX", "TLT", "GLD", "SLV",
                                                 "USO", "XLK", "XLF",  "XLE", "XLV", "XLI", "XLY", "XLP",
                                                 "XLU", "XLB", "XLRE", "XLC", "SMH", "HYG", "EEM", "FXI"};
        static constexpr const char* kStocks[] = {"AAPL", "MSFT", "NVDA", "AMZN", "GOOGL", "GOOG", "META", "TSLA",
                                                  "AVGO", "AMD",  "NFLX", "JPM",  "BAC",   "GS",   "XOM",  "CVX",
                                                  "UNH",  "LLY",  "V",    "MA",   "COST",  "WMT",  "INTC", "ORCL",
                                                  "CRM",  "ADBE", "PLTR", "COIN", "MSTR",  "SMCI"};
        QStringList all;
        for (const char* s : kFutures)
            all << QString::fromLatin1(s);
        for (const char* s : kCrypto)
            all << QString::fromLatin1(s);
        for (const char* s : kFunds)
            all << QString::fromLatin1(s);
        for (const char* s : kStocks)
            all << QString::fromLatin1(s);
        return all;
    }();
    return universe;
}

} // namespace quorvane
