// A lock file that cannot be created at all (read-only runtime folder, full disk) is not
// another instance: treating it as one would keep the program from ever starting.
#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include "core/Logging.h"

namespace quorvane {

namespace {
// Between two tries to reach a channel that is not listening yet.
constexpr int kRetryPauseMs = 20;
} // namespace

SingleInstance::SingleInstance(const QString& lockPath, const QString& filesLockPath)
    : m_path(lockPath), m_lock(std::make_unique<QLockFile>(lockPath)), m_filesPath(filesLockPath),
      m_filesLock(std::make_unique<QLockFile>(filesLockPath)) {
    m_lock->setStaleLockTime(kStaleLockMs);
    m_filesLock->setStaleLockTime(kStaleLockMs);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::userFolder() {
#if !defined(Q_OS_DARWIN)
    // Without a usable XDG_RUNTIME_DIR Qt makes "<temporary folder>/runtime-<user>"; with no
    // temporary folder either, that would be a folder in the file system's root.
    if (!QFileInfo(qEnvironmentVariable("XDG_RUNTIME_DIR")).isDir() && QDir::tempPath().isEmpty())
        return {};
#endif
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::defaultLockPath() {
    // Without a folder of the user's own the lock must not land in the file system's root.
    const QString folder = userFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + QLatin1String(kLockFileName);
}

QString SingleInstance::defaultFilesLockPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return folder.isEmpty() ? QString() : folder + u'/' + QLatin1String(kLockFileName);
}

QString SingleInstance::channelPath() {
    const QString folder = userFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + QLatin1String(kChannelName);
}

SingleInstance::State SingleInstance::acquire() {
    const State runtime = acquireRuntimeLock();
    if (runtime == State::AlreadyRunning)
        return runtime;
    if (m_filesPath.isEmpty() || !QDir().mkpath(QFileInfo(m_filesPath).absolutePath())) {
        logFormatted(LogLevel::Warn, "SingleInstance: no data folder for the files' lock; a launch from another "
                                     "session is not kept off this instance's files");
        return runtime;
    }
    if (m_filesLock->tryLock(0))
        return runtime;
    if (m_filesLock->error() == QLockFile::LockFailedError) {
        // This launch holds nothing from here on: the running instance keeps its channel too.
        m_lock->unlock();
        m_refusedBy = m_filesLock.get();
        return State::FilesInUse;
    }
    logFormatted(LogLevel::Warn,
                 "SingleInstance: the files' lock {} cannot be created (error {}); a launch from another session is "
                 "not kept off this instance's files",
                 m_filesPath.toStdString(), static_cast<int>(m_filesLock->error()));
    return runtime;
}

SingleInstance::State SingleInstance::acquireRuntimeLock() {
    if (m_path.isEmpty()) {
        logFormatted(LogLevel::Warn, "SingleInstance: no runtime folder of this user for the lock file; starting "
                                     "without single-instance protection");
        return State::Unprotected;
    }
    if (m_lock->tryLock(0))
        return State::Primary;
    if (m_lock->error() == QLockFile::LockFailedError) {
        m_refusedBy = m_lock.get();
        return State::AlreadyRunning;
    }
    logFormatted(LogLevel::Warn,
                 "SingleInstance: lock file {} cannot be created (error {}); starting without single-instance "
                 "protection",
                 m_path.toStdString(), static_cast<int>(m_lock->error()));
    return State::Unprotected;
}

qint64 SingleInstance::ownerPid() const {
    qint64 pid = 0;
    QString host;
    QString app;
    QLockFile* lock = m_refusedBy ? m_refusedBy : m_lock.get();
    return lock->getLockInfo(&pid, &host, &app) ? pid : 0;
}

QByteArray SingleInstance::activationMessageFor(const QStringList& arguments) {
    static const QString kPanel = QStringLiteral("--panel=");
    for (const QString& argument : arguments) {
        if (argument.startsWith(kPanel))
            return QByteArrayLiteral("panel:") + argument.mid(kPanel.size()).toUtf8() + '\n';
    }
    return QByteArrayLiteral("activate\n");
}

bool SingleInstance::sendToRunningInstance(const QByteArray& message, const QString& channelName) {
    if (channelName.isEmpty())
        return false;
    QLocalSocket socket;
    // The running instance listens a moment after it takes the lock: a launch that comes in
    // that moment finds no socket yet and asks again within its 300 ms.
    const QDeadlineTimer deadline(kClientWaitMs);
    for (;;) {
        socket.connectToServer(channelName, QIODevice::ReadWrite);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        const bool notYet = socket.error() == QLocalSocket::ServerNotFoundError ||
                            socket.error() == QLocalSocket::ConnectionRefusedError;
        socket.abort();
        if (!notYet || deadline.remainingTime() < kRetryPauseMs)
            return false;
        QThread::msleep(kRetryPauseMs);
    }
    const bool written = socket.write(message) == message.size() && socket.waitForBytesWritten(kClientWaitMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kClientWaitMs);
    return written;
}

} // namespace quorvane
