// The trade CSV: the journal's filtered round trips as one UTF-8 file. Every free-text field
// (account, symbol, tags, note) that holds a comma, quote or line break is quoted, so a typed
// account never shifts the columns; the file is written through a save-file, so a failed write
// leaves the old file as it was. Pure: it runs on the export worker over copies.
#pragma once

#include "market/JournalRecords.h"

#include <QHash>
#include <QString>

namespace quorvane::trade_csv {

extern const char* const kHeader;

// One line, ended by a line feed.
QString line(const RoundTripTrade& trade, const QHash<int, QString>& tagNames);
// Header and lines into `path`; false when it could not be written whole (the old file stays).
bool write(const QString& path, const QList<RoundTripTrade>& trades, const QHash<int, QString>& tagNames);

} // namespace quorvane::trade_csv
