// Reading and writing the files a trader's state lives in (books, desk state, sequence
// numbers, templates, workspaces). Reads are bounded so a damaged or hostile file (a link to
// /dev/zero, a 2 GB blob) is refused with a reason instead of hanging or exhausting memory;
// writes reach the disk before they replace the old file, so a power cut leaves the old
// version or the new one, never an empty file.
#pragma once

#include <QByteArray>
#include <QString>

namespace quorvane {

enum class StoredFileRead {
    Ok,        // bytes hold the whole file
    Missing,   // no file at the path: a first start, not an error
    Refused,   // not a regular file, or larger than the cap: error says which
    Unreadable // the file exists but could not be opened or read
};

// Reads at most maxBytes from a regular file. A path that names a device, a pipe or a folder
// (directly or through a link) is refused without being opened for reading, so the read can
// never block or run without end. The error is one sentence naming the path.
StoredFileRead readStoredFile(const QString& path, qint64 maxBytes, QByteArray* bytes,
                              QString* error);

// Writes bytes to a sibling, flushes it to the disk, renames it over path and flushes the
// folder so the rename itself survives a power cut. On failure the old file is untouched and
// the sibling removed. The error is one sentence naming the path.
bool writeStoredFileDurably(const QString& path, const QByteArray& bytes, QString* error);

// Flushes an open file descriptor's data to the disk (F_FULLFSYNC where the platform has it,
// since fsync alone does not reach the platter on macOS).
bool syncFileDescriptor(int fd);

} // namespace quorvane
