// Compiled-in faces registered in place; see CompiledInFace.h.
#include "core/CompiledInFace.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QResource>

namespace quorvane {

int addCompiledInFace(const QString& path) {
    const QResource resource(path);
    // The compiled-in bytes live as long as the program, so the database may keep pointing at them.
    if (resource.isValid() && resource.size() > 0 && resource.compressionAlgorithm() == QResource::NoCompression &&
        resource.data())
        return QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size())));
    return QFontDatabase::addApplicationFont(path);
}

} // namespace quorvane
