// See ArchiveIo.h.
#include "journal/archive/ArchiveIo.h"

#include "core/StoredFile.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace quorvane::archive_io {

bool syncPath(const QString& path, bool directory) {
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = syncFileDescriptor(fd);
    ::close(fd);
    return ok;
}

QString quotedIdentifier(const QString& identifier) {
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool isRouteTable(const QString& name) {
    return name.startsWith(QLatin1String("route_")) || name == QLatin1String("live_book");
}

} // namespace quorvane::archive_io
