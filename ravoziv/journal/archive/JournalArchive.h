// Journal archives: one zip holding a consistent copy of the journal database, a CSV of every
// closed round trip, the capture images trades point at, and a manifest proving every byte. The
// one writer (export), the one checker (verify), and the restore that crosses a restart: planned
// and staged while the terminal runs, applied at the next start before the journal opens.
// Static operations only; what survives between calls is on disk.
#pragma once

#include "journal/archive/ArchiveManifest.h"

#include <QString>
#include <QStringList>

#include <functional>


namespace quorvane {

class JournalDb;
class TradeStore;

// A sentence for the trader (in the desk's language) with its English twin, which the log keeps:
// a log line never mixes the trader's language into its English.
struct ArchiveText {
    QString shown;
    QString english;

    bool isEmpty() const { return shown.isEmpty(); }
    // Each argument goes into both: a plain value as it is, another sentence as its own twin.
    template <typename... Args>
    ArchiveText arg(const Args&... args) const {
        return {shown.arg(shownPart(args)...), english.arg(englishPart(args)...)};
    }

private:
    static const QString& shownPart(const ArchiveText& t) { return t.shown; }
    static const QString& englishPart(const ArchiveText& t) { return t.english; }
    template <typename T>
    static const T& shownPart(const T& v) {
        return v;
    }
    template <typename T>
    static const T& englishPart(const T& v) {
        return v;
    }
};

// The sentence's row in the desk's language, and the sentence itself.
ArchiveText archiveSaid(const char* english);
// A sentence whose only placeholder is its count, in the forms of the desk's language.
ArchiveText archiveSaidCount(const char* singular, const char* plural, int count);

struct ArchiveResult {
    bool ok = false;
    QString error;    // one sentence for the trader when ok is false
    QString logError; // the same sentence in English, for the log
    QString path;  // export: the destination (on success); verify: the path checked
    qint64 bytes = 0;
    ArchiveManifest manifest;
    bool entryTooLarge = false; // the zip reader could not read a non-empty entry back
    // A restore's safety copy of a damaged book: what trades.csv and the image list could not
    // read from it, with the database's reasons; empty when everything was read.
    QString unread;
};

struct RestorePlan {
    bool ok = false;
    QString error;
    QString archivePath;
    ArchiveManifest manifest;
    int currentClosedTrades = 0;
    int currentCaptureFiles = 0;
    qint64 currentDbBytes = 0;
    int currentPlaybooks = 0;
    int currentLevels = 0;
    int currentLevelsArmed = 0;
    int currentLevelTouches = 0;
    bool replacesCaptures = false; // the archive carries images
    QStringList lines;             // the explanation, one paragraph each
};

class JournalArchive {
public:
    static constexpr char kExportSuffix[] = "zip";
    static constexpr char kBackupSuffix[] = "quorvanebak";

    struct ExportOptions {
        QString kind;                 // "export", "backup" or "pre-restore"
        bool includeCaptures = true;
        qint64 captureBudgetBytes = -1; // negative: no budget
    };

    static QString humanBytes(qint64 bytes);
    // Streamed; empty when the file cannot be read.
    static QString sha256OfFile(const QString& path);
    static QString captureDir();

    // The process journal, refused while a write is in flight. Nothing at the destination
    // changes unless the new archive was read back in full and proved.
    static ArchiveResult exportTo(const QString& destination, const ExportOptions& options);
    // The same from a journal of the caller's (tests, the self-test run).
    static ArchiveResult exportFrom(JournalDb& db, int pendingCloseWrites, const QString& destination,
                                    const ExportOptions& options);
    // A closed database file on disk, read through a connection of its own (the restore's copy of
    // a book that changed since staging, taken before the journal opens).
    static ArchiveResult exportFile(const QString& databasePath, const QString& destination,
                                    const ExportOptions& options);

    static ArchiveResult verify(const QString& path);

    static RestorePlan planRestore(const QString& archivePath);
    static RestorePlan planRestore(const QString& archivePath, JournalDb& db, const TradeStore& store);
    static QString pendingRestoreDir();
    static bool hasPendingRestore();
    static void cancelPendingRestore();
    // Refused while just-closed trades wait for the database; records the book's digest beside
    // the staged files, so the start-up can tell whether the book changed after staging.
    static ArchiveResult stageRestore(const RestorePlan& plan);
    static ArchiveResult stageRestore(const RestorePlan& plan, JournalDb& db, TradeStore& store);
    // At start-up, before the journal's connection exists: true when a staged restore was put in
    // place, false when none was staged or it was abandoned (the live book left as it was). A
    // kill at any point leaves the old book or, at the next start, the restored one, never a
    // mix: the restored file is prepared beside the live one (the route's tables carried over
    // from the live file, capture paths re-pointed) and swapped in by renames recorded first.
    static bool applyPendingRestore(const QString& databasePath);

    // The book's content digest (every table, rows in a fixed order), the same for a database
    // and its snapshot: staging records it, and the start-up that applies the restore compares
    // it with the book as it stands then.
    static QString bookDigest(const QString& connectionName);

    // Test hook: entries above this size read back empty, as from a zip reader that cannot read
    // them (negative: off). Production code never sets it.
    static void setReadBackCeilingForTest(qint64 bytes);
    // Test hook: called with the name of each step of applyPendingRestore as it is reached
    // ("checked", "folded", "archived", "captures", "prepared", "recorded", "aside", "swapped");
    // a crash test kills the process there. Null: off.
    using ApplyStepHook = void (*)(const char* step);
    static void setApplyStepHookForTest(ApplyStepHook hook);
    // Export test hook: the step of that number fails as if the disk or the database had
    // refused it (0 snapshot, 1 re-open, 2 part file, 3 snapshot read, 4 zip write, 5 read-back,
    // 6 moving the old archive aside, 7 moving the new one into place); -1: off.
    static void failExportStepForTest(int step);
};

class ZipStreamReader;
// Takes an entry's bytes chunk by chunk; false stops the read.
using EntrySink = std::function<bool(QByteArrayView)>;

// Reads one entry in chunks and checks its size and SHA-256 against the manifest's record,
// handing each chunk to `sink` (when given) as it goes: a caller keeps what it was handed only
// when this answers true. A sink that refuses stops the read with an empty `error`. `tooLarge`
// is set (never cleared) when the entry is beyond what this build proves.
bool readVerifiedEntry(ZipStreamReader& zip, const ArchiveFile& file, const EntrySink& sink, ArchiveText* error,
                       bool* tooLarge = nullptr);

} // namespace quorvane
