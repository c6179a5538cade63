// Crypto base assets and canonical user symbols; see CryptoSymbols.h.
#include "market/CryptoSymbols.h"

#include <QSet>
#include <QStringView>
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

namespace {

// cryptoBaseAsset's answer as a view into the text, for a text of ASCII alone: upper-casing
// changes only its letters there, so comparing without regard to case reads as the upper-cased
// copy does. False for any other text, whose upper-casing may change its length or its letters.
bool asciiBaseAsset(QStringView text, QStringView* base) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    QStringView u = text.trimmed();
    for (const QChar sep : kSeparators) {
        const qsizetype at = u.indexOf(sep);
        if (at >= 1) {
            u.truncate(at);
            break;
        }
    }
    for (const char* suffix : kQuoteSuffixes) {
        const QLatin1String s(suffix);
        if (u.size() > s.size() && u.endsWith(s, Qt::CaseInsensitive)) {
            u.chop(s.size());
            break;
        }
    }
    *base = u;
    return true;
}

bool knownBaseView(QStringView base) {
    for (const QString& known : knownCryptoBases())
        if (base.compare(known, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// Both are asked for every print by each panel that keeps to one symbol (the ladder, the
// correlated rows, the gamma views), most often of a symbol that is no crypto at all: the
// common text is read in place, where the upper-cased copies cost an allocation or two each.
bool isKnownCryptoBase(const QString& text) {
    QStringView base;
    if (asciiBaseAsset(text, &base))
        return knownBaseView(base);
    return knownCryptoBases().contains(cryptoBaseAsset(text));
}

bool isCryptoSymbol(const QString& text) {
    QStringView base;
    if (asciiBaseAsset(text, &base) && asciiBaseAsset(base, &base))
        return knownBaseView(base);
    return knownCryptoBases().contains(cryptoBaseAsset(cryptoBaseAsset(text)));
}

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
