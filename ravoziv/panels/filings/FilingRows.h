// One reading of a filings tape's rows, shared by the single tapes and the sheets that merge
// them: a filing's date, ticker and detail (the company standing in for an empty detail) and
// whether it is a fresh filing or an amendment. A row naming neither a ticker nor a detail is
// no filing and is dropped.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QJsonArray;

namespace quorvane::filings {

struct FilingRow {
    QString date; // as sent, an ISO date when the service keeps to its form
    QString ticker;
    QString detail;
    bool isNew = false; // a fresh filing; an amendment otherwise
};

// The tape shows what it was sent; the sheet trims before it merges.
enum class FilingText { AsSent, Trimmed };

QList<FilingRow> readFilingRows(const QJsonArray& rows, FilingText form);

// "NEW" for a fresh filing, "AMD" for an amendment.
QString filingKind(bool isNew);
// The kind as a filing row shows it in the trader's language: the short words the tapes'
// legends explain ("NEU", "ÄND"), not the ticker AMD or a "new" of the interface that outruns
// the column.
QString filingKindShown(bool isNew);
// The last five characters of a date of ten or more (09-21 of 2026-09-21), else the whole.
QString dateTail(const QString& date);

// A period label the service writes in its English form, as the trader's language writes it:
// "FY2025", "FY 2025" or a bare "2025" through the fiscal-year form (a quarter label reads
// through uiQuarterShown). English reads the label as the service wrote it, and any other label
// ("TTM") is data and stays as sent; the label kept for logic stays the service's.
QString fiscalYearShown(const QString& label);

// The fiscal quarter a period label names, counted as year × 4 + quarter − 1 so that the same
// quarter a year earlier is four less: "Q3 2026", "Q3 26", "Q3 FY2026", "2026-Q3" and "FY2026 Q3"
// (a fiscal year that ends in June or September is labelled by the service as any other). Nothing
// for a label that names no quarter ("TTM", "FY2025").
std::optional<int> fiscalQuarterOrdinal(const QString& label);
// The period a year before the latest (index 0) among labels most recent first: the one naming
// the same fiscal quarter a year back, so a quarter missing from the filings never makes the
// comparison five quarters long; -1 when none is there. Labels that name no quarter are taken as
// consecutive quarters: the fifth, when there is one.
int yearAgoPeriod(const QStringList& labels);

} // namespace quorvane::filings
