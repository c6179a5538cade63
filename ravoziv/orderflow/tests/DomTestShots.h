// Where a ladder test saves the picture it checked: QUORVANE_DOM_PNG_DIR when set (to look at
// the pictures), else QUORVANE_TEST_PNG_DIR; with neither set the picture is not saved.
#pragma once

#include <QDir>
#include <QString>

#include "KeptPictures.h"

inline QString domTestShotPath(const char* name) {
    const QString dir = qEnvironmentVariable("QUORVANE_DOM_PNG_DIR");
    if (dir.isEmpty())
        return quorvane::testkit::keptPicturePath(QString::fromLatin1(name));
    return QDir(dir).filePath(QString::fromLatin1(name));
}
