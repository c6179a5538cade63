// The filings tapes' rows; see FilingRows.h.
#include "panels/filings/FilingRows.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include "core/Translation.h"

namespace quorvane::filings {

// Turns the service's row array into FilingRow values, and its period labels into display text or
// comparable numbers. readFilingRows works alone; yearAgoPeriod rests on fiscalQuarterOrdinal,
// which reduces a label to one integer so that "a year back" becomes a subtraction. Nothing is
// kept between calls except the compiled patterns.
QList<FilingRow> readFilingRows(const QJsonArray& rows, FilingText form) {
    const bool trim = form == FilingText::Trimmed;
    const auto text = [trim](const QJsonObject& o, const char* key) {
        const QString s = o.value(QLatin1String(key)).toString();
        return trim ? s.trimmed() : s;
    };
    QList<FilingRow> out;
    out.reserve(rows.size());
    for (const QJsonValue& value : rows) {
        const QJsonObject o = value.toObject();
        FilingRow row;
        row.date = o.value(QLatin1String("date")).toString();
        row.ticker = text(o, "ticker");
        row.detail = text(o, "detail");
        // With Trimmed, a detail of blanks is already empty here and the company replaces it; with
        // AsSent the blanks count as text and stay.
        if (row.detail.isEmpty())
            row.detail = text(o, "company");
        row.isNew = o.value(QLatin1String("is_new")).toBool(false);
        // An entry that is not a JSON object reads as an empty one and is dropped here too.
        if (row.detail.isEmpty() && row.ticker.isEmpty())
            continue;
        out.append(std::move(row));
    }
    return out;
}

QString filingKind(bool isNew) { return isNew ? QStringLiteral(QT_TR_NOOP("NEW")) : QStringLiteral(QT_TR_NOOP("AMD")); }

QString filingKindShown(bool isNew) {
    return isNew ? trSense(QStringLiteral("NEW"), QStringLiteral("NEW (fresh filing)"))
                 : trSense(QStringLiteral("AMD"), QStringLiteral("AMD (amendment)"));
}

QString dateTail(const QString& date) { return date.size() >= 10 ? date.right(5) : date; }

QString fiscalYearShown(const QString& label) {
    static const QRegularExpression form(QStringLiteral("^(?:FY ?)?(\\d{4})$"));
    if (currentLocale() == QLatin1String("en"))
        return label;
    const QRegularExpressionMatch m = form.match(label);
    return m.hasMatch() ? uiFiscalYear(m.captured(1).toInt()) : label;
}

std::optional<int> fiscalQuarterOrdinal(const QString& label) {
    static const QRegularExpression quarterFirst(QStringLiteral("^Q([1-4]) (?:FY ?)?(\\d{4}|\\d{2})$"));
    // The year must have four digits when it comes first, so "26-Q3" names no quarter.
    static const QRegularExpression yearFirst(QStringLiteral("^(?:FY ?)?(\\d{4})(?:-| )Q([1-4])$"));
    const QString text = label.trimmed();
    int year = 0;
    int quarter = 0;
    if (const QRegularExpressionMatch m = quarterFirst.match(text); m.hasMatch()) {
        quarter = m.captured(1).toInt();
        year = m.captured(2).toInt();
        // "Q3 26" gives 26, then 2026, and so the same ordinal as "Q3 2026": 2026 × 4 + 3 − 1 =
        // 8106.
        if (m.capturedLength(2) == 2)
            year += 2000;
    } else if (const QRegularExpressionMatch y = yearFirst.match(text); y.hasMatch()) {
        year = y.captured(1).toInt();
        quarter = y.captured(2).toInt();
    } else {
        return std::nullopt;
    }
    // Counting quarters from zero keeps neighbours adjacent across a year end: Q4 2025 is 8103 and
    // Q1 2026 is 8104.
    return year * 4 + quarter - 1;
}

int yearAgoPeriod(const QStringList& labels) {
    if (labels.isEmpty())
        return -1;
    const std::optional<int> latest = fiscalQuarterOrdinal(labels.first());
    if (!latest)
        return labels.size() >= 5 ? 4 : -1;
    // For Q3 2026, Q2 2026, Q4 2025, Q3 2025 the target is 8106 − 4 = 8102, found at index 3
    // although Q1 is missing. A later label that names no quarter equals no number and is passed
    // over.
    for (int i = 1; i < labels.size(); ++i)
        if (fiscalQuarterOrdinal(labels.at(i)) == *latest - 4)
            return i;
    return -1;
}

} // namespace quorvane::filings
