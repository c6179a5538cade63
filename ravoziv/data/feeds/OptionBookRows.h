// The rows of an option book summary (Deribit's public get_book_summary_by_currency answer):
// each element under "result" with its instrument name, mark IV, open interest and underlying
// price. A busy book runs to a megabyte or more and is read on the GUI thread once a minute, so
// it is read with simdjson; a body simdjson refuses goes to QJsonDocument, the reference for what
// a reply means, and the two readings agree on every document both accept (the last of a
// repeated member wins, a value that is not a number reads as 0, a name that is not text as "").
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace quorvane {

struct OptionBookRow {
    QString instrument;
    double markIv = 0;
    double openInterest = 0;
    double underlying = 0;
};

// Empty when the body is not an object with an array under "result".
std::vector<OptionBookRow> readOptionBookRows(const QByteArray& body);
// The same over QJsonDocument.
std::vector<OptionBookRow> readOptionBookRowsReference(const QByteArray& body);

} // namespace quorvane
