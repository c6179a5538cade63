// Crypto base assets and canonical user symbols; see CryptoSymbols.h.
#include "market/CryptoSymbols.h"

#include "market/NormalizedSymbol.h"

#include <QList>
#include <QSet>
#include <QStringView>
#include <algorithm>
#include <array>

namespace quorvane {
namespace {

constexpr std::array<QLatin1String, 7> kQuoteSuffixes{
    QLatin1String("PERPETUAL"), QLatin1String("USDT"), QLatin1String("USDC"), QLatin1String("BUSD"),
    QLatin1String("PERP"),      QLatin1String("USD"),  QLatin1String("EUR")};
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
    for (const QLatin1String s : kQuoteSuffixes) {
        if (u.size() > s.size() && u.endsWith(s)) {
            u.chop(s.size());
            break;
        }
    }
    return u;
}

namespace {

// An ASCII letter as upper-casing writes it.
char16_t asciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

// Whether `text` upper-cased is `upper` (ASCII upper-case), letter by letter: Qt's comparisons
// without regard to case fold every character through its tables.
template <typename Upper>
bool equalsUpper(QStringView text, Upper upper) {
    if (text.size() != upper.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (asciiUpper(text[i].unicode()) != QChar(upper[i]).unicode())
            return false;
    return true;
}

// cryptoBaseAsset's answer as a view into the text, for a text of ASCII alone: upper-casing
// changes only its letters there, so comparing letters as upper-casing writes them reads as the
// upper-cased copy does. False for any other text, whose upper-casing may change its length or
// its letters.
bool asciiBaseAsset(QStringView text, QStringView* base) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    QStringView u = text.trimmed();
    // Each separator's first place, found in one walk; the first separator in their order that
    // stands past the first character cuts the text there.
    std::array<qsizetype, kSeparators.size()> first;
    first.fill(-1);
    for (qsizetype i = 0; i < u.size(); ++i)
        for (size_t k = 0; k < kSeparators.size(); ++k)
            if (first[k] < 0 && u[i] == kSeparators[k])
                first[k] = i;
    for (const qsizetype at : first) {
        if (at >= 1) {
            u.truncate(at);
            break;
        }
    }
    for (const QLatin1String s : kQuoteSuffixes) {
        if (u.size() > s.size() && equalsUpper(u.last(s.size()), s)) {
            u.chop(s.size());
            break;
        }
    }
    *base = u;
    return true;
}

bool knownBaseView(QStringView base) {
    // The set's own walk visits every bucket of its span, over a hundred for three names.
    static const QList<QString> known = knownCryptoBases().values();
    for (const QString& k : known)
        if (equalsUpper(base, QStringView(k)))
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

QString cryptoQuoteCurrency(const QString& text) {
    const QString u = text.trimmed().toUpper();
    const auto separator = [](QChar c) {
        return std::find(kSeparators.begin(), kSeparators.end(), c) != kSeparators.end();
    };
    // The base is always a prefix of the symbol; the quote is the first word after it.
    QStringView rest = QStringView(u).mid(cryptoBaseAsset(u).size());
    while (!rest.isEmpty() && separator(rest.front()))
        rest = rest.mid(1);
    qsizetype end = 0;
    while (end < rest.size() && !separator(rest[end]))
        ++end;
    const QStringView quote = rest.left(end);
    for (const char* dollar : {"", "USD", "USDT", "USDC", "BUSD", "PERP", "PERPETUAL"})
        if (quote == QLatin1String(dollar))
            return QStringLiteral("USD");
    return quote.toString();
}

bool sameCryptoMarket(const QString& a, const QString& b) {
    return isCryptoSymbol(a) && isCryptoSymbol(b) && cryptoBaseAsset(a) == cryptoBaseAsset(b) &&
           cryptoQuoteCurrency(a) == cryptoQuoteCurrency(b);
}

QString canonicalUserSymbol(const QString& text) {
    const QString u = text.trimmed().toUpper();
    if (u.isEmpty())
        return {};
    const QString base = cryptoBaseAsset(u);
    if (knownCryptoBases().contains(base))
        return base + QStringLiteral("-PERP");
    // A spot currency pair is one instrument however a platform writes it ("EUR/USD", "EUR.USD",
    // "EURUSD=X"): the desk, its feed and its book know it by the six letters, so a pair kept in
    // another form (a desk or a tape saved so) opens on the same market as one typed plainly.
    for (const QChar c : u)
        if (c == u'=' || c == u'/' || c == u'.' || c == u'_' || c == u':') {
            if (const QString pair = currencyPairCode(u); !pair.isEmpty())
                return pair;
            break;
        }
    return u;
}

QString reconcileCryptoSymbol(const QString& incoming, const QString& preferred) {
    if (!preferred.isEmpty() && cryptoBaseAsset(incoming) == cryptoBaseAsset(preferred))
        return preferred;
    return incoming;
}

} // namespace quorvane
