// A lock file that cannot be created at all (read-only temporary folder, full disk) is not
// another instance: treating it as one would keep the program from ever starting.
#include "app/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QLockFile>

#include "core/Logging.h"

namespace quorvane {

SingleInstance::SingleInstance(const QString& lockPath)
    : m_path(lockPath), m_lock(std::make_unique<QLockFile>(lockPath)) {
    m_lock->setStaleLockTime(kStaleLockMs);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultLockPath() {
    // Qt reports no temporary folder when TMPDIR names one that does not exist; the lock must
    // then not land in the file system's root.
    const QString temp = QDir::tempPath();
    return temp.isEmpty() ? QString() : temp + u'/' + QLatin1String(kLockFileName);
}

SingleInstance::State SingleInstance::acquire() {
    if (m_path.isEmpty()) {
        logFormatted(LogLevel::Warn, "SingleInstance: no temporary folder for the lock file; starting without "
                                     "single-instance protection");
        return State::Unprotected;
    }
    if (m_lock->tryLock(0))
        return State::Primary;
    if (m_lock->error() == QLockFile::LockFailedError)
        return State::AlreadyRunning;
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
    return m_lock->getLockInfo(&pid, &host, &app) ? pid : 0;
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
    QLocalSocket socket;
    socket.connectToServer(channelName, QIODevice::ReadWrite);
    if (!socket.waitForConnected(kClientWaitMs))
        return false;
    const bool written = socket.write(message) == message.size() && socket.waitForBytesWritten(kClientWaitMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kClientWaitMs);
    return written;
}

} // namespace quorvane
