// The default settings file written as text, the way a hand edit or an older build leaves it,
// for tests of how the terminal reads what it did not write itself.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace quorvane::testkit {

// Replaces the settings file of the sandbox in force with the text and has the process read it
// again (every QSettings shares the reread copy).
inline void writeSettingsText(const QByteArray& iniText) {
    const QString path = QSettings().fileName();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(iniText);
        file.flush();
        // Qt rereads the file only when its size or time differs from what it read: two texts of
        // one length written in the same millisecond would leave the first in force.
        static qint64 seconds = 0;
        file.setFileTime(QDateTime::currentDateTime().addSecs(++seconds), QFileDevice::FileModificationTime);
    }
    file.close();
    QSettings().sync();
}

} // namespace quorvane::testkit
