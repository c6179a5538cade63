// Pictures a test keeps for a person to look at. They go only into the folder that
// QUORVANE_TEST_PNG_DIR names (made when missing); with the variable unset nothing is written, so
// no run leaves files in its working folder, beside its executable, or in a folder other runs share.
// A test that saves a picture to read it back or compare files uses a QTemporaryDir of its own.
#pragma once

#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace quorvane::testkit {

// Saves the picture as `name` (a file name, with its extension) into QUORVANE_TEST_PNG_DIR when
// it is set; does nothing otherwise. True when the picture was written.
bool keepPicture(const QImage& picture, const QString& name);

// Where a picture named `name` is kept: a path inside QUORVANE_TEST_PNG_DIR (the folder made) when
// it is set, else an empty path, to which a save writes nothing. For area helpers that hand out a
// path to save to.
QString keptPicturePath(const QString& name);

// A folder for a test whose pictures must be written (it checks the save, or reads the file back):
// QUORVANE_TEST_PNG_DIR when it is set, so a person sees them, else a temporary folder of the
// test's own, removed with this object.
class PictureFolder {
public:
    PictureFolder();
    QString path() const { return m_path; }
    QString filePath(const QString& name) const;

private:
    std::unique_ptr<QTemporaryDir> m_scratch;
    QString m_path;
};

} // namespace quorvane::testkit
