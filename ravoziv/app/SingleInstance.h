// One interactive instance per user: a lock file in the user's own runtime folder held for the
// life of the process, and the hand-over of a later launch's request to the running instance
// over a local socket in the same folder. The temporary folder is shared by every user of the
// machine; a lock or a socket there would send one user's start away to another user's window.
// A second lock beside the terminal's own files keeps a launch from another session (another
// runtime folder: su, a remote desktop, a shell without a login session) off the files a
// running instance writes: two terminals on one paper book or desk would each write over the
// other's.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

namespace quorvane {

class SingleInstance {
public:
    enum class State {
        Primary,        // this process holds the lock
        AlreadyRunning, // another live instance holds it: hand over and exit
        Unprotected,    // the lock file cannot be made at all: start without the protection
        FilesInUse,     // a live instance this launch's channel cannot reach holds the files: exit
    };

    static constexpr const char* kLockFileName = "quorvane-ravoziv.instance.lock";
    static constexpr const char* kChannelName = "quorvane-desktop-activate";
    static constexpr int kStaleLockMs = 30000;
    static constexpr int kClientWaitMs = 300;

    explicit SingleInstance(const QString& lockPath = defaultLockPath(),
                            const QString& filesLockPath = defaultFilesLockPath());
    // Releases the lock, so a clean exit leaves no file behind.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // One attempt, no waiting; a lock whose owner is gone (or older than 30 s without a live
    // owner) is taken over. The files' lock is tried after the runtime one; a files' lock that
    // cannot be made leaves the launch as the runtime lock decided.
    State acquire();
    // Process id recorded by the owner of the lock that refused this launch; 0 when it cannot be
    // read.
    qint64 ownerPid() const;
    QString lockPath() const { return m_path; }

    // The per-user runtime folder (XDG_RUNTIME_DIR and its kind); empty when there is none.
    static QString userFolder();
    static QString defaultLockPath();
    // Beside the terminal's data (the app data folder), with the lock's own name.
    static QString defaultFilesLockPath();
    // The activation socket's full path in the user folder; empty when there is no such folder.
    static QString channelPath();

    // "activate\n", or "panel:<name>\n" for the first argument that starts with "--panel=".
    static QByteArray activationMessageFor(const QStringList& arguments);
    // Connects to the running instance (300 ms, asking again while its channel is not there yet),
    // writes the message (300 ms) and disconnects.
    // Returns whether the message was written.
    static bool sendToRunningInstance(const QByteArray& message, const QString& channelName = channelPath());

private:
    State acquireRuntimeLock();

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    QString m_filesPath;
    std::unique_ptr<QLockFile> m_filesLock;
    QLockFile* m_refusedBy = nullptr;
};

} // namespace quorvane
