// Where a ladder test saves the picture it checked: QUORVANE_DOM_PNG_DIR when set (to look at
// the pictures), else the sandbox's temporary folder.
#pragma once

#include <QDir>
#include <QString>

inline QString domTestShotPath(const char* name) {
    const QString dir = qEnvironmentVariable("QUORVANE_DOM_PNG_DIR");
    return QDir(dir.isEmpty() ? QDir::tempPath() : dir).filePath(QString::fromLatin1(name));
}
