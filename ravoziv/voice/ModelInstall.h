// The one install routine and install worker of every hosted model (the speech voice's and the
// recogniser's): an archive checked by SHA-256 before anything touches the disk, staged in a
// hidden folder, its stored entry names judged as written (absolute, escaping and link entries
// refused, an unpacked-size cap), extracted, qualified, checked against a size floor and swapped
// into place by renames with the previous folder kept until the new one is in. The worker runs it
// on a one-shot thread that the owner cancels and joins at quit.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QNetworkReply;
class QObject;
class QThread;

namespace quorvane::modelinstall {

struct Layout {
    QString hostedDir; // holds the model folder, the markers and the staging folders
    QString modelName; // the installed folder's name, also the archive's folder tried first
    std::function<bool(const QString& folder)> qualifies;
    QString notAModel;              // the reason for an extracted tree that does not qualify
    QString notCommitted;           // the reason for a committed folder that does not qualify
    bool recordsFolderName = false; // ".synced-dir" names the installed folder
    qint64 maxUnpackedBytes = 1073741824;
    const char* component = "ModelInstall"; // the owner's name in the log lines
};

bool verifyAndInstall(const Layout& layout, const QByteArray& archive, const QString& sha, qint64 minimumBytes,
                      QString* reason, std::atomic<bool>* cancel);

// The entry names exactly as the archive's central directory stores them (the zip reader hands
// out cleaned names, which would hide an archive built to escape). False when it does not hold
// together.
bool storedEntryNames(const QByteArray& zip, QStringList* names);
// The reason an entry path may not be written below a folder, empty when it may: an empty or
// absolute path ("/x", "\x", "C:x") or one that climbs out once cleaned ("../x", "a/../../x").
QString entryPathFault(const QString& path);

// ".synced-sha256" (and ".synced-dir") of a hosted folder, written through save files.
QString readMarker(const QString& hostedDir);
void writeMarker(const QString& hostedDir, const QString& sha);
void writeSyncedDir(const QString& hostedDir, const QString& folderName);
// The time in the names of staging and set-aside folders: milliseconds since the epoch.
QString nowTag();
void setClockForTest(std::function<qint64()> nowMs);
// The sum of the sizes of every file below a folder.
qint64 treeBytes(const QString& folder);

// One install worker at a time per owner: `routine` runs on a thread of that name with a fresh
// cancel flag; `done` runs on the owner's thread once it has finished.
class Worker {
public:
    using Routine = std::function<bool(QString* reason, std::atomic<bool>* cancel)>;
    ~Worker() { join(); }
    void start(QObject* owner, const QString& threadName, Routine routine,
               std::function<void(bool ok, const QString& reason)> done);
    // Raises the cancel flag and waits for the thread without a time limit.
    void join();
    bool running() const;

private:
    QPointer<QThread> m_thread;
    std::shared_ptr<std::atomic<bool>> m_cancel;
};

// The offline install of a manifest and an archive on the calling thread, without a size floor:
// true when the folder `readyDir` is (already, or now) the manifest's model.
bool installFromFixture(const Layout& layout, const QString& readyDir, const QByteArray& manifest,
                        const QByteArray& archive, QString* reason);

// An archive download of a sync: aborted after 60 s without progress or once it passes `ceiling`
// (logged as `component`'s); a failed one is only logged and reported to `failed`; the body of
// one that arrived is installed by `install` on `worker` and `done` tells the outcome.
void fetchAndInstall(QObject* owner, QNetworkReply* reply, qint64 ceiling, const char* component, Worker& worker,
                     const QString& threadName,
                     std::function<bool(const QByteArray& body, QString* reason, std::atomic<bool>* cancel)> install,
                     std::function<void()> failed, std::function<void(bool ok, const QString& reason)> done);

} // namespace quorvane::modelinstall
