// One test's sandbox keeps its settings below its own folder, the second of a process as much
// as the first, and nothing of a finished sandbox is made again after it is gone.
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

#include "Sandbox.h"

using quorvane::testkit::Sandbox;

namespace {

bool insideFolder(const QString& path, const QString& folder) {
    return QDir::cleanPath(path).startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
}

} // namespace

TEST(Sandbox, EachSandboxOfAProcessKeepsItsSettingsInItsOwnFolder) {
    const QString before = QSettings().fileName();
    QString firstRoot;
    for (const char* which : {"first", "second", "third"}) {
        SCOPED_TRACE(which);
        Sandbox sandbox;
        QSettings settings;
        settings.setValue(QStringLiteral("test/which"), QString::fromLatin1(which));
        settings.sync();
        EXPECT_TRUE(insideFolder(settings.fileName(), sandbox.root())) << settings.fileName().toStdString();
        EXPECT_TRUE(QFileInfo::exists(settings.fileName()));
        if (firstRoot.isEmpty())
            firstRoot = sandbox.root();
        else
            EXPECT_FALSE(QFileInfo::exists(firstRoot)) << "a finished sandbox was made again";
    }
    EXPECT_FALSE(QFileInfo::exists(firstRoot));
    EXPECT_EQ(QSettings().fileName().toStdString(), before.toStdString()) << "the process's own settings are back";
}
