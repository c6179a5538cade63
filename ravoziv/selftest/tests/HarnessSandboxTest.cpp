// Isolation of a harness run: the sandbox and the temporary settings store redirect every
// default settings object and data folder away from the user's own, or refuse to run.
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"

using namespace quorvane;

namespace {

// Puts the application name back for the tests that follow.
struct NameGuard {
    QString name = QCoreApplication::applicationName();
    ~NameGuard() { QCoreApplication::setApplicationName(name); }
};

} // namespace

TEST(HarnessSandbox, RunDataAndSettingsLandInTheTestTree) {
    testkit::Sandbox sandbox;
    NameGuard guard;
    ASSERT_TRUE(useHarnessSandbox(QCoreApplication::instance(), QStringLiteral("printer")));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Quorvane Ravoziv/harness/printer"));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_TRUE(QDir(data).exists());
    EXPECT_TRUE(data.startsWith(sandbox.root())) << data.toStdString();
    EXPECT_TRUE(isInsideHarnessTree(data));

    QSettings settings;
    settings.setValue(QStringLiteral("probe/key"), 1);
    settings.sync();
    EXPECT_TRUE(isInsideHarnessTree(settings.fileName())) << settings.fileName().toStdString();
    settings.clear();
}

TEST(HarnessSandbox, RefusesWhenTheTreeCannotBeMade) {
    testkit::Sandbox sandbox;
    NameGuard guard;
    // HOME on a regular file: no test tree can be created below it.
    sandbox.setEnv("HOME", sandbox.writeFile(QStringLiteral("not-a-folder"), "x").toUtf8());
    sandbox.setEnv("XDG_DATA_HOME", QByteArray());
    sandbox.setEnv("XDG_CONFIG_HOME", QByteArray());
    EXPECT_FALSE(useHarnessSandbox(QCoreApplication::instance(), QStringLiteral("blocked")));
}

TEST(HarnessSandbox, PathsOutsideTheTestTreeAreNotIsolated) {
    EXPECT_FALSE(isInsideHarnessTree(QString()));
    EXPECT_FALSE(isInsideHarnessTree(QStringLiteral("/home/user/.local/share/Quorvane Trading")));
}

TEST(TemporarySettingsStore, DefaultSettingsGoToItsFolderWhileItLives) {
    testkit::Sandbox sandbox;
    QString folder;
    {
        TemporarySettingsStore store;
        ASSERT_TRUE(store.isValid());
        folder = store.path();
        QSettings settings;
        EXPECT_EQ(settings.format(), QSettings::IniFormat);
        EXPECT_TRUE(settings.fileName().startsWith(folder)) << settings.fileName().toStdString();
    }
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_EQ(QSettings::defaultFormat(), QSettings::NativeFormat);
}
