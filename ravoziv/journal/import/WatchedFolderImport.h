// The folder the trader saves broker exports into: every export that lands there, or changes,
// is imported into the journal without a dialog, through the same detection and row parsing
// as the import dialog. Files that are not a built-in broker export are left alone; a file that
// is recognised but cannot be booked is reported. A re-read never double-counts: the store
// skips fills whose key it already booked. A scan reads, parses and books its files one at a
// time off the window's thread.
#pragma once

#include "journal/TradeStore.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>

#include <memory>

class QFileSystemWatcher;
class QTimer;

namespace quorvane {

class BackgroundImport;
class ExportFills;

class WatchedFolderImport : public QObject {
    Q_OBJECT
public:
    struct FileResult {
        bool recognized = false;
        QString presetId;
        TradeStore::ImportSummary counts;
        // Why a recognised file booked nothing (no row could be read, or the journal refused
        // the batch); empty otherwise.
        QString error;
        // The rows of a file that booked that could not be read and were left out, in one
        // sentence that names them; empty when every fill row read.
        QString leftOut;
    };

    static constexpr int kDebounceMs = 1200;
    // How often a folder that has gone (a drive not connected, a folder renamed) is looked for:
    // no watch can be held on a path that does not exist.
    static constexpr int kRecheckMs = 5000;

    // Over its own store (tests); the process-wide one is instance().
    explicit WatchedFolderImport(TradeStore& store, QObject* parent = nullptr);
    ~WatchedFolderImport() override;

    static WatchedFolderImport* instance();

    QString folder() const { return folder_; }
    // The stored folder ("journal/watchedImportFolder"), watched, with a first scan 1.2 s later.
    void loadPersisted();
    // Trimmed; the same folder again changes nothing. An empty path stops watching.
    void setFolder(const QString& path);
    void rewatch();
    // Queues the new and changed files; they are read and parsed on a worker and booked on
    // another (scanFinished when the queue is empty).
    void scanNow();
    // One file read, parsed and booked here and now (the self-test, tests).
    FileResult importFile(const QString& path);
    // A scheduled scan, or files of one still being read or booked.
    bool scanPending() const;

    // The fills a file gives, all at once, as its reader hands them to the booking (in time
    // order, with their keys); touches no store. The folder itself never holds them so: it
    // books them as they are read.
    struct PreparedFile {
        FileResult result;
        QList<TradeStore::ImportedFill> fills;
    };
    static PreparedFile prepareFile(const QString& path);

signals:
    void folderChanged(const QString& dir);
    void filesImported(int fills, int roundTrips, int duplicates, const QString& fileName);
    // A recognised export that booked nothing, with the reason in one sentence.
    void importFailed(const QString& fileName, const QString& reason);
    // A file that booked, with the rows it left out named in one sentence: the trip they belong
    // to is short of a fill, and nothing else would say so.
    void rowsLeftOut(const QString& fileName, const QString& reason);
    // The chosen folder is gone or cannot be read, with the reason in one sentence: said once
    // until it is back, when it is watched and scanned again by itself.
    void folderUnavailable(const QString& dir, const QString& reason);
    // The files a scan found are all read and booked.
    void scanFinished();

private:
    void next();
    void report(const QString& fileName, const FileResult& r);

    TradeStore& store_;
    BackgroundImport* booking_;
    // Files waiting to be read, with the size and time they had when found.
    QList<QPair<QString, QPair<qint64, qint64>>> queue_;
    bool working_ = false;
    QString current_;
    FileResult currentResult_;
    std::shared_ptr<ExportFills> currentFills_;
    // Only while a folder is watched (rewatch).
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* debounce_;
    // Runs only while the folder is unavailable.
    QTimer* recheck_;
    bool unavailable_ = false;
    QString folder_;
    QHash<QString, QPair<qint64, qint64>> seen_;
};

} // namespace quorvane
