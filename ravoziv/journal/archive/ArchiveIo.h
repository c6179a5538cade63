// Small file and database helpers the archive's writer, stager and start-up restore share.
#pragma once

#include <QString>

namespace quorvane::archive_io {

// Flushes a file's or a folder's entry to the disk (a rename survives a power cut only once its
// folder is flushed).
bool syncPath(const QString& path, bool directory);
// An SQL identifier in double quotes, inner quotes doubled.
QString quotedIdentifier(const QString& identifier);
// "<folder>/<prefix><yyyyMMdd-HHmmss>.<suffix>" at `ms` (local time), moved on a second at a
// time while that name is taken: two archives of one second (a safety copy at staging and
// another when the restore is applied) never replace one another, and the name keeps the form
// the listing and pruning read.
QString freeStampedPath(const QString& folder, const QString& prefix, qint64 ms, const QString& suffix);
// The live route's tables share the journal file but are not the book.
bool isRouteTable(const QString& name);

} // namespace quorvane::archive_io
