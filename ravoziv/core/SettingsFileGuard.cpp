// Sets damaged settings files aside before Qt reads them.
#include "core/SettingsFileGuard.h"

#include <QDateTime>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace quorvane {

QString nativeSettingsFilePath(const QString& organization, const QString& application) {
#if defined(Q_OS_MACOS) || defined(Q_OS_WIN)
    Q_UNUSED(organization);
    Q_UNUSED(application);
    return {};
#else
    const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (root.isEmpty())
        return {};
    return root + QLatin1Char('/') + organization + QLatin1Char('/') + application + QStringLiteral(".conf");
#endif
}

QStringList setAsideUnreadableSettingsFiles(const QStringList& paths, qint64 maxBytes) {
    QStringList said;
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        // Absent (a first start) or a dangling link: Qt reads nothing there.
        if (::stat(native.constData(), &st) != 0)
            continue;
        QString why;
        if (!S_ISREG(st.st_mode))
            why = QStringLiteral("is not a regular file");
        else if (static_cast<qint64>(st.st_size) > maxBytes)
            why = QStringLiteral("is %1 bytes, more than a settings file can hold (%2)")
                      .arg(static_cast<qint64>(st.st_size))
                      .arg(maxBytes);
        else
            continue;
        QString aside = path + QStringLiteral(".rejected");
        struct stat taken {};
        if (::lstat(QFile::encodeName(aside).constData(), &taken) == 0)
            aside += QLatin1Char('-') + QString::number(QDateTime::currentMSecsSinceEpoch());
        // rename moves a link itself, never what it points at, and reads nothing.
        if (std::rename(native.constData(), QFile::encodeName(aside).constData()) == 0)
            said << QStringLiteral("The settings file %1 %2, so it was set aside as %3 and not read.")
                        .arg(path, why, aside);
        else
            said << QStringLiteral("The settings file %1 %2 and could not be set aside (%3).")
                        .arg(path, why, QString::fromLocal8Bit(std::strerror(errno)));
    }
    return said;
}

} // namespace quorvane
