// The folder the trader saves broker exports into: every export that lands there, or changes,
// is imported into the journal without a dialog, through the same detection and row parsing
// as the import dialog. Files that are not a built-in broker export are left alone; a file that
// is recognised but cannot be booked is reported. A re-read never double-counts: the store
// skips fills whose key it already booked.
#pragma once

#include "journal/TradeStore.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>

class QFileSystemWatcher;
class QTimer;

namespace quorvane {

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
    };

    static constexpr int kDebounceMs = 1200;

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
    void scanNow();
    FileResult importFile(const QString& path);
    bool scanPending() const;

signals:
    void folderChanged(const QString& dir);
    void filesImported(int fills, int roundTrips, int duplicates, const QString& fileName);
    // A recognised export that booked nothing, with the reason in one sentence.
    void importFailed(const QString& fileName, const QString& reason);

private:
    TradeStore& store_;
    QFileSystemWatcher* watcher_;
    QTimer* debounce_;
    QString folder_;
    QHash<QString, QPair<qint64, qint64>> seen_;
};

} // namespace quorvane
