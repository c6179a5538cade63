// See ArchiveIo.h.
#include "journal/archive/ArchiveIo.h"

#include "core/StoredFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace quorvane::archive_io {

QString freeStampedPath(const QString& folder, const QString& prefix, qint64 ms, const QString& suffix) {
    // The name is looked up, not reserved, so a caller has to create its file before asking for
    // the next one.
    for (;; ms += 1000) {
        const QString path =
            QStringLiteral("%1/%2%3.%4")
                .arg(folder, prefix, QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyyMMdd-HHmmss")),
                     suffix);
        if (!QFileInfo::exists(path))
            return path;
    }
}

bool syncPath(const QString& path, bool directory) {
    // O_DIRECTORY makes the open fail when a folder was expected and the path is something else.
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0)
        return false;
    // The result is kept until after the close, so a failed flush does not leak the descriptor.
    const bool ok = syncFileDescriptor(fd);
    ::close(fd);
    return ok;
}

QString quotedIdentifier(const QString& identifier) {
    QString q = identifier;
    // For example a"b becomes "a""b".
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool isRouteTable(const QString& name) {
    return name.startsWith(QLatin1String("route_")) || name == QLatin1String("live_book");
}

} // namespace quorvane::archive_io
