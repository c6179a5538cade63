// Reading and writing the files a trader's state lives in (books, desk state, sequence
// numbers, templates, workspaces). Reads are bounded so a damaged or hostile file (a link to
// /dev/zero, a 2 GB blob) is refused with a reason instead of hanging or exhausting memory;
// writes reach the disk before they replace the old file, so a power cut leaves the old
// version or the new one, never an empty file.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;
class QSaveFile;

namespace quorvane {

// Why a file refused a write (a full disk, a size limit), in the platform's words, for the
// message that stops a download at its first refused write; "write refused" where it gave none.
// Called straight after the refused write, while errno still holds its reason.
QString writeRefusal(const QIODevice& file);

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

// The same bounded read a piece at a time, for a file read as it is used rather than held
// whole: open() refuses what readStoredFile refuses, with the same sentences; read() stops a
// file that grows past the cap while it is read. One thread at a time.
class StoredFileReader {
public:
    StoredFileReader() = default;
    ~StoredFileReader();
    StoredFileReader(const StoredFileReader&) = delete;
    StoredFileReader& operator=(const StoredFileReader&) = delete;

    StoredFileRead open(const QString& path, qint64 maxBytes, QString* error);
    // Up to `capacity` bytes into `out`; 0 at the end, kUnreadable or kGrewPastCap on a failure
    // (error says why).
    static constexpr qint64 kUnreadable = -1;
    static constexpr qint64 kGrewPastCap = -2;
    qint64 read(char* out, qint64 capacity, QString* error);
    // Back to the first byte; false when the file can no longer be read.
    bool rewind(QString* error);
    // The size the file had when it was opened.
    qint64 size() const { return size_; }
    void close();

private:
    QString path_;
    int fd_ = -1;
    qint64 maxBytes_ = 0;
    qint64 size_ = 0;
    qint64 readSoFar_ = 0;
};

// Writes bytes to a sibling, flushes it to the disk, renames it over path and flushes the
// folder so the rename itself survives a power cut. On failure the old file is untouched and
// the sibling removed. The error is one sentence naming the path.
bool writeStoredFileDurably(const QString& path, const QByteArray& bytes, QString* error);

// A name beside `path` that no file holds yet for a refused copy of it to be kept under:
// "<path>.rejected-<time>", with "-2", "-3"... after it when that one is taken, or when a
// companion the copy moves with (a database's "-wal") is.
QString unusedRejectedName(const QString& path, const QStringList& companionSuffixes = {});

// Keeps stored text of the trader's that this build cannot read (cut short, another version's
// shape, a hand edit) unchanged in the data folder as "<name>.unreadable-<time>.json", before a
// save writes its own reading over it. The file's path; empty when it could not be written.
QString keepUnreadableStoredText(const QString& name, const QByteArray& bytes);

// A trader's name for something (a playbook, a drill) as the base of a file name every file
// system takes: the characters Windows refuses and control characters become '-', leading and
// trailing spaces and dots go, and it is cut at a whole character to at most 160 bytes of
// UTF-8, which leaves room under the usual 255-byte limit for an extension and the sibling a
// durable write goes through. The fallback when nothing is left.
QString fileNameBaseFor(const QString& name, const QString& fallback);

// Commits a QSaveFile only when every byte reached the file. Qt's own commit() renames the file
// into place when the disk refused the buffered bytes at its last flush (a full disk, a quota),
// so a file of a few kilobytes came back cut short over the good one and the save said it
// worked. On a refusal the old file is untouched and the new one is dropped. A large write the
// disk cuts short goes straight down and comes back short: the caller checks write()'s count.
bool commitWhole(QSaveFile& file);

// Flushes an open file descriptor's data to the disk (F_FULLFSYNC where the platform has it,
// since fsync alone does not reach the platter on macOS).
bool syncFileDescriptor(int fd);

// Flushes the entries of the folder that holds `path` (a rename or a new name made in it) to the
// disk: without it a power cut can bring back the old name, or no name at all on some file
// systems.
void syncFolderOf(const QString& path);

} // namespace quorvane
