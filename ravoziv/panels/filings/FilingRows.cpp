// The filings tapes' rows; see FilingRows.h.
#include "panels/filings/FilingRows.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include "core/Translation.h"

namespace quorvane::filings {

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
        if (row.detail.isEmpty())
            row.detail = text(o, "company");
        row.isNew = o.value(QLatin1String("is_new")).toBool(false);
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

} // namespace quorvane::filings
