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

} // namespace quorvane
