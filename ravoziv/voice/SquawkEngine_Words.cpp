// How the desk reads numbers aloud: "seventy-two oh-three", "two fourteen eighty", "the oh-three".
#include "voice/SquawkEngine.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "market/FuturesMonthCodes.h"
#include "market/Instruments.h"
#include "market/PriceText.h"
#include "voice/SquawkVocabulary.h"
#include "voice/desknumbers.h"

namespace quorvane {

namespace {

bool englishDesk() { return currentLocale() == QLatin1String("en"); }

QString word(int n) { return desknumbers::cardinal(std::clamp(n, 0, 19), QStringLiteral("en")); }

QString twoDigitWords(int n) { return desknumbers::cardinal(std::clamp(n, 0, 99), QStringLiteral("en")); }

int decimalsForValue(double x, bool positive) {
    x = std::abs(x);
    auto whole = [positive](double v) {
        const double r = std::round(v);
        return std::abs(r - v) <= 1e-4 && (!positive || r > 0);
    };
    if (whole(x))
        return 0;
    for (int k = 1; k <= 7; ++k) {
        x *= 10;
        if (whole(x))
            return k;
    }
    return 8;
}

QString digitWords(const QString& s) {
    QStringList out;
    for (QChar c : s)
        if (c.digitValue() >= 0)
            out << word(c.digitValue());
    return out.join(QLatin1Char(' '));
}

QString spokenSymbolForVoice(const QString& symbol) {
    // A dated contract is spoken by its root, whatever the year's length ("ESZ5", "ESZ2025").
    const QString s = withoutContractTail(symbol.toUpper().trimmed(), 4);
    for (const SpokenSymbolName& row : spokenSymbolNames())
        if (s == QLatin1String(row.root))
            return QString::fromUtf8(row.spoken);
    return symbol;
}

} // namespace

QString SquawkEngine::spokenNumber(int n) {
    if (!englishDesk())
        return QString::number(n);
    if (n < 0)
        return QStringLiteral("minus %1").arg(spokenNumber(n == INT_MIN ? INT_MAX : -n));
    if (n < 100)
        return twoDigitWords(n);
    if (n < 1000) {
        const int r = n % 100;
        // 105 is "one oh-five", as a desk says it: "one five" is heard as fifteen, so a 105-lot
        // fill or a 105-tick result would be taken for fifteen.
        if (r >= 1 && r <= 9)
            return QStringLiteral("%1 oh-%2").arg(word(n / 100), word(r));
        if (r)
            return QStringLiteral("%1 %2").arg(word(n / 100), twoDigitWords(r));
        return QStringLiteral("%1 hundred").arg(word(n / 100));
    }
    return QString::number(n);
}

QString SquawkEngine::spokenPrice(double price, double tick) {
    // A price that is not a number is never said: a desk never reads out garbage.
    if (!std::isfinite(price) || !std::isfinite(tick))
        return QString();
    if (!(tick > 0))
        tick = 0.01;
    if (price < 0)
        return QStringLiteral("%1 %2").arg(tr_("minus"), spokenPrice(-price, tick));
    const double q = price / tick;
    const double m = std::round(q);
    int decimals = tick >= 1 ? 0 : decimalsForValue(tick, true);
    if (std::abs(q - m) > 0.001)
        decimals = decimalsForValue(price, false);
    else
        price = tick * m;
    if (!englishDesk()) {
        // The desk's own number words read these digits; past the cents, the zeros a fine tick
        // leaves are dropped as the English reading drops them ("112.25" at a 1/64 tick, not
        // "112.250000").
        QString digits = numtext::number(price, 'f', decimals);
        if (decimals > 2) {
            qsizetype end = digits.size();
            while (end > digits.indexOf(QLatin1Char('.')) + 3 && digits.at(end - 1) == QLatin1Char('0'))
                --end;
            digits.truncate(end);
        }
        return digits;
    }
    const int d = std::min(decimals, 8);
    const double scale = std::pow(10.0, d > 7 ? 8 : d);
    const double scaled = std::round(price * scale);
    if (!(scaled < 9.0e18))
        return numtext::number(price, 'f', decimals);
    const qint64 s = qint64(scaled);
    const qint64 unit = qint64(scale);
    qint64 whole = s / unit;
    qint64 frac = s % unit;
    int fracDigits = d > 7 ? 8 : d;
    if (fracDigits >= 3)
        while (fracDigits > 2 && frac % 10 == 0) {
            frac /= 10;
            --fracDigits;
        }
    QString fracWords;
    if (fracDigits > 0 && frac > 0)
        fracWords = digitWords(QStringLiteral("%1").arg(frac, fracDigits, 10, QLatin1Char('0')));
    QString wholeWords;
    if (whole >= 1000 && whole % 1000 == 0 && whole / 1000 <= 999999) {
        wholeWords = QStringLiteral("%1 thousand").arg(spokenNumber(int(whole / 1000)));
    } else if (whole == 0) {
        wholeWords = QStringLiteral("zero");
    } else {
        QList<int> groups;
        for (qint64 w = whole; w > 0; w /= 100)
            groups.prepend(int(w % 100));
        QStringList words;
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const int g = groups.at(i);
            if (i == 0)
                words << twoDigitWords(g);
            else if (g == 0 && i == groups.size() - 1)
                words << QStringLiteral("hundred");
            else if (g <= 9)
                words << QStringLiteral("oh-%1").arg(word(g));
            else
                words << twoDigitWords(g);
        }
        wholeWords = words.join(QLatin1Char(' '));
    }
    if (fracWords.isEmpty())
        return wholeWords;
    return QStringLiteral("%1 point %2").arg(wholeWords, fracWords);
}

QString SquawkEngine::spokenTickResult(double ticks) {
    if (!std::isfinite(ticks))
        return QString();
    const double r = std::round(std::clamp(ticks, -1.0e9, 1.0e9));
    const qint64 n = qint64(r);
    if (n == 0)
        return tr_("even");
    const qint64 mag = std::min<qint64>(n < 0 ? -n : n, 999);
    // Another desk says the count with its noun in the form its language gives that count (the
    // Arabic dual "تيكان", "اثنا عشر تيكًا" for eleven to ninety-nine); its voice then says the
    // number in words.
    if (!englishDesk())
        return QStringLiteral("%1 %2").arg(tr_(n > 0 ? "plus" : "minus"), trCountArg("%1 tick", "%1 ticks", mag));
    return QStringLiteral("%1 %2 %3")
        .arg(tr_(n > 0 ? "plus" : "minus"), spokenNumber(int(mag)), tr_(mag == 1 && std::abs(n) == 1 ? "tick" : "ticks"));
}

QString SquawkEngine::spokenSymbol(const QString& symbol) { return spokenSymbolForVoice(symbol); }

double SquawkEngine::tickFor(const QString& symbol, double level) {
    // The contract table's tick, for a dated contract of any year's length too ("ESZ2025"); a
    // symbol that only begins like a root (ESTC, SIRI) is no contract and moves in cents.
    const QString root = withoutContractTail(symbol.trimmed().toUpper(), 4);
    // Below 1 a coin moves in finer steps: a cent would say PEPE at 0.00000899 as "zero" and
    // weigh its results in hundredths of a tick. No price said keeps the tabled tick.
    if (!(level > 0))
        return tickSizeForSymbol(root);
    return orderPriceRule(root, level).tick;
}

QString SquawkEngine::priceWithElision(const QString& symbol, double price, double tick, bool full) {
    if (!std::isfinite(price))
        return QString();
    if (!(tick > 0) || !std::isfinite(tick))
        tick = tickFor(symbol, price);
    if (price < 0)
        return spokenPrice(price, tick);
    const qint64 now = nowMs();
    const QString key = symbol.toUpper();
    const auto memo = handleMemos.constFind(key);
    const double snapped = tick * std::round(price / tick) + 1e-9;
    if (!(snapped < 9.0e18))
        return spokenPrice(price, tick);
    const qint64 w = qint64(std::floor(snapped));
    pendingMemoKey = key;
    pendingMemo = HandleMemo{w / 100, now};
    memoPending = true;
    const QString whole = spokenPrice(price, tick);
    if (!full && memo != handleMemos.constEnd() && memo->handle == w / 100 && memo->timeMs >= 0 &&
        now - memo->timeMs >= 0 && now - memo->timeMs <= 120000 && w >= 100 && w % 100 > 0) {
        const int r = int(w % 100);
        QString shortText = r < 10 ? QStringLiteral("the oh-%1").arg(word(r)) : QStringLiteral("the %1").arg(twoDigitWords(r));
        const qsizetype point = whole.indexOf(QLatin1String(" point "));
        if (point >= 0)
            shortText += whole.mid(point);
        return shortText;
    }
    return whole;
}

} // namespace quorvane
