// Sets damaged settings files aside before Qt reads them.
#include "core/SettingsFileGuard.h"

#include "core/StoredFile.h"

#include <QDateTime>
#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>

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

namespace {

// A name beside path that nothing holds yet: "<path>.rejected", else with the time after it.
QString rejectedNameFor(const QString& path) {
    QString aside = path + QStringLiteral(".rejected");
    struct stat taken {};
    if (::lstat(QFile::encodeName(aside).constData(), &taken) == 0)
        aside += QLatin1Char('-') + QString::number(QDateTime::currentMSecsSinceEpoch());
    return aside;
}

// The settings writer writes text in UTF-8 and escapes every control character, so a control
// byte or a broken UTF-8 sequence is damage (blocks of zeros after a power cut, another
// program's bytes), not a trader's edit.
bool holdsBytesNoSettingsFileHolds(const QByteArray& bytes) {
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 && b != '\n' && b != '\r' && b != '\t')
            return true;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)utf8.decode(bytes);
    return utf8.hasError();
}

} // namespace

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
        else {
            // Read whole, Qt keeps what lines it can parse and writes only those back at the
            // first save: the damaged file is copied aside first, so what it held stays.
            QByteArray bytes;
            if (readStoredFile(path, maxBytes, &bytes, nullptr) != StoredFileRead::Ok ||
                !holdsBytesNoSettingsFileHolds(bytes))
                continue;
            const QString copy = rejectedNameFor(path);
            QString error;
            if (writeStoredFileDurably(copy, bytes, &error))
                said << QStringLiteral("The settings file %1 holds bytes no settings file holds (damaged?), so it "
                                       "was kept unchanged as %2; what can be read of it is used.")
                            .arg(path, copy);
            else
                said << QStringLiteral("The settings file %1 holds bytes no settings file holds (damaged?) and "
                                       "could not be kept aside: %2")
                            .arg(path, error);
            continue;
        }
        const QString aside = rejectedNameFor(path);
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
