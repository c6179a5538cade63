/*
 * Finds where test pictures go by reading the environment variable at each call; without a usable
 * folder single pictures are skipped, while PictureFolder falls back to a temporary one.
 */
#include "KeptPictures.h"

#include <QDir>
#include <QtGlobal>

namespace quorvane::testkit {

QString keptPicturePath(const QString& name) {
    const QString dir = qEnvironmentVariable("QUORVANE_TEST_PNG_DIR");
    if (dir.isEmpty() || name.isEmpty())
        return {};
    if (!QDir().mkpath(dir))
        return {};
    return QDir(dir).filePath(name);
}

bool keepPicture(const QImage& picture, const QString& name) {
    if (picture.isNull())
        return false;
    const QString path = keptPicturePath(name);
    // False covers an empty path and a failed write alike.
    return !path.isEmpty() && picture.save(path);
}

PictureFolder::PictureFolder() {
    const QString kept = qEnvironmentVariable("QUORVANE_TEST_PNG_DIR");
    // A named folder that cannot be made also leads to the temporary one.
    if (!kept.isEmpty() && QDir().mkpath(kept)) {
        m_path = QDir(kept).absolutePath();
        return;
    }
    m_scratch = std::make_unique<QTemporaryDir>();
    m_path = m_scratch->path();
}

QString PictureFolder::filePath(const QString& name) const { return QDir(m_path).filePath(name); }

} // namespace quorvane::testkit
