// Plural forms of texts with a count: the locale's category of the count picks the row.
#include "core/TranslationPlurals.h"

#include "core/Translation.h"

#include <QRegularExpression>

#include <cmath>

namespace quorvane {

namespace {

// CLDR's "many" of French, Spanish, Italian and Portuguese for whole counts: a non-zero
// multiple of a million ("1 000 000 de transactions").
bool romanceMillion(qint64 n) { return n != 0 && n % 1000000 == 0; }

// Languages whose "one" holds the count 1 alone: there the form may say "one" in words and
// leave the number out ("صفقة واحدة"). French and Portuguese share their "one" with 0.
bool oneIsOnlyOne(const QString& code) {
    return code == QLatin1String("ar") || code == QLatin1String("de") || code == QLatin1String("es") ||
           code == QLatin1String("it");
}

QString formRow(const QString& other, PluralCategory category) {
    return trProbe(other + QLatin1String(kPluralMarker) + QLatin1String(pluralCategoryName(category)));
}

} // namespace

PluralCategory pluralCategory(const QString& code, qint64 count) {
    const qint64 n = count < 0 ? -count : count;
    if (code == QLatin1String("ar")) {
        const qint64 tail = n % 100;
        if (n == 0)
            return PluralCategory::Zero;
        if (n == 1)
            return PluralCategory::One;
        if (n == 2)
            return PluralCategory::Two;
        if (tail >= 3 && tail <= 10)
            return PluralCategory::Few;
        if (tail >= 11 && tail <= 99)
            return PluralCategory::Many;
        return PluralCategory::Other;
    }
    if (code == QLatin1String("ja") || code == QLatin1String("zh") || code == QLatin1String("ko"))
        return PluralCategory::Other;
    if (code == QLatin1String("fr") || code == QLatin1String("pt")) {
        if (n == 0 || n == 1)
            return PluralCategory::One;
        return romanceMillion(n) ? PluralCategory::Many : PluralCategory::Other;
    }
    if (code == QLatin1String("es") || code == QLatin1String("it")) {
        if (n == 1)
            return PluralCategory::One;
        return romanceMillion(n) ? PluralCategory::Many : PluralCategory::Other;
    }
    return n == 1 ? PluralCategory::One : PluralCategory::Other; // en, de
}

const char* pluralCategoryName(PluralCategory category) {
    switch (category) {
    case PluralCategory::Zero:
        return "zero";
    case PluralCategory::One:
        return "one";
    case PluralCategory::Two:
        return "two";
    case PluralCategory::Few:
        return "few";
    case PluralCategory::Many:
        return "many";
    case PluralCategory::Other:
        break;
    }
    return "other";
}

QString trCount(const QString& one, const QString& other, qint64 count) {
    const QString code = currentLocale();
    if (code == QLatin1String("en"))
        return count == 1 || count == -1 ? one : other;
    const PluralCategory category = pluralCategory(code, count);
    // A count of exactly one reads the singular's own row, unless the language gives its
    // "one" form (said for 1 alone); French "0 essai" is a "one" too, but the English singular
    // may be a text without the number ("this trade"), so there 1 keeps the singular's row.
    // A text with one English for every count has a single row, the plural's: its "one" form
    // is the singular there.
    if (category == PluralCategory::One && (count == 1 || count == -1)) {
        if (oneIsOnlyOne(code) || one == other) {
            const QString form = formRow(other, category);
            if (!form.isEmpty())
                return form;
        }
        return tr_(one);
    }
    if (category != PluralCategory::Other) {
        const QString form = formRow(other, category);
        if (!form.isEmpty())
            return form;
    }
    return tr_(other);
}

PluralCategory pluralCategoryOfDecimal(const QString& code, double value, int decimals) {
    const QString written = QString::number(value < 0 ? -value : value, 'f', decimals < 0 ? 0 : decimals);
    const qsizetype point = written.indexOf(QLatin1Char('.'));
    const qint64 whole = (point < 0 ? written : written.left(point)).toLongLong();
    const bool fraction = point >= 0 && written.mid(point + 1).contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (point < 0)
        return pluralCategory(code, whole);
    if (code == QLatin1String("fr") || code == QLatin1String("pt"))
        return whole <= 1 ? PluralCategory::One : PluralCategory::Other;
    if (fraction)
        return PluralCategory::Other;
    if (code == QLatin1String("ar"))
        return pluralCategory(code, whole);
    if (code == QLatin1String("es"))
        return whole == 1 ? PluralCategory::One : PluralCategory::Other;
    return PluralCategory::Other; // en, de, it: "1.0 bars"; ja, ko, zh
}

qint64 pluralCountOf(double count) {
    constexpr double kLargest = 1e15; // beyond it a double holds no exact count anyway
    if (!(std::fabs(count) < kLargest))
        return qint64(kLargest);
    return std::llround(count);
}

QString trCountDecimal(const char* one, const char* other, double value, int decimals) {
    const QString singular = QString::fromUtf8(one ? one : "");
    const QString plural = QString::fromUtf8(other ? other : "");
    const PluralCategory category = pluralCategoryOfDecimal(currentLocale(), value, decimals);
    if (category == PluralCategory::Other)
        return tr_(plural);
    const QString form = formRow(plural, category);
    if (!form.isEmpty())
        return form;
    // No form row: the singular's row serves the "one" of a language without one.
    return category == PluralCategory::One ? tr_(singular) : tr_(plural);
}

QString trCountArg(const QString& one, const QString& other, qint64 count, const QString& shown) {
    const QString text = trCount(one, other, count);
    // A form that says its count in words ("رمزان") has no place left for the number.
    if (!text.contains(QLatin1Char('%')))
        return text;
    static const QRegularExpression placeholder(QStringLiteral("%L?\\d"));
    if (!placeholder.match(text).hasMatch())
        return text;
    return text.arg(shown.isNull() ? QString::number(count) : shown);
}

QString trCountArg(const char* one, const char* other, qint64 count, const QString& shown) {
    return trCountArg(QString::fromUtf8(one ? one : ""), QString::fromUtf8(other ? other : ""), count, shown);
}

QString trCount(const char* one, const char* other, qint64 count) {
    return trCount(QString::fromUtf8(one ? one : ""), QString::fromUtf8(other ? other : ""), count);
}

} // namespace quorvane
