// The research panels' shared rules; see research.h.
#include "panels/research/research.h"

#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"

#include <QDateTime>
#include <QStringList>

namespace quorvane::research {

// Turns the raw values of company documents into dates, chart times and display text. The
// functions hold no state, and unusable input comes back as a missing mark, an invalid date, 0,
// "Other" or the unchanged text. Dates chain: quarterEnd or isoDate gives a QDate, and
// utcMidnightMs accepts even an invalid one.
QString countText(const std::optional<int>& count) {
    return count ? QString::number(*count) : numtext::missing();
}

// For a missing count the 0 only picks the plural form; the missing mark is what gets printed.
QString countArg(const char* one, const char* other, const std::optional<int>& count) {
    return trCountArg(one, other, count.value_or(0), count ? QString() : numtext::missing());
}

QDate quarterEnd(const QString& period) {
    const QStringList parts = period.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    if (parts.size() != 2 || !parts.at(1).startsWith(QLatin1Char('Q')))
        return {};
    bool yearOk = false;
    bool quarterOk = false;
    const int year = parts.at(0).toInt(&yearOk, 10);
    const int quarter = parts.at(1).mid(1).toInt(&quarterOk, 10);
    if (!yearOk || !quarterOk || quarter < 1 || quarter > 4 || year < 1900 || year > 2999)
        return {};
    // The first of the month serves only to ask its length: Q3 gives month 9, 30 days, so
    // September 30.
    const QDate first(year, 3 * quarter, 1);
    return QDate(year, 3 * quarter, first.daysInMonth());
}

QDate isoDate(const QString& text) {
    // Exactly the ten characters of a calendar date: a time of day or an offset is not a date.
    if (text.size() != 10)
        return {};
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

int64_t utcMidnightMs(const QDate& date) {
    // 0 is also the time of 1970-01-01, so a caller cannot tell that day from an invalid date.
    if (!date.isValid())
        return 0;
    return QDateTime(date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
}

QString managerKindLabel(const QString& kind) {
    struct Label {
        const char* code;
        const char* label;
    };
    static constexpr Label kLabels[] = {{"VALUE", QT_TR_NOOP("Value")},
                                        {"PASSIVE", QT_TR_NOOP("Passive")},
                                        {"HEDGEFUND", QT_TR_NOOP("Hedge")},
                                        {"ACTIVEMUTUAL", QT_TR_NOOP("Active MF")},
                                        {"SOVEREIGNPENSION", QT_TR_NOOP("Sov/Pension")}};
    for (const Label& l : kLabels)
        if (kind == QLatin1String(l.code))
            return tr_(l.label);
    return tr_("Other");
}

QString quarterLabel(const QString& text) {
    if (text.size() <= 6)
        return text;
    bool ok = false;
    const int month = text.mid(5, 2).toInt(&ok);
    if (!ok || (month != 3 && month != 6 && month != 9 && month != 12))
        return text;
    // Month 9 gives 11 / 3 = 3, hence Q3. The day is not checked.
    return QStringLiteral("%1-Q%2").arg(text.left(4), QString::number((month + 2) / 3));
}

} // namespace quorvane::research
