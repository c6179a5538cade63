// Isolation of a harness run: the sandbox and the temporary settings store redirect every
// default settings object and data folder away from the user's own, or refuse to run.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdio>

#include "Sandbox.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/HarnessExit.h"
#include "selftest/TemporarySettingsStore.h"

using namespace quorvane;

namespace {

// Puts the application name back for the tests that follow.
struct NameGuard {
    // Read when the guard is constructed, so a guard must be declared before useHarnessSandbox()
    // renames the application.
    QString name = QCoreApplication::applicationName();
    // Runs on an early return from a failed ASSERT too, so the run's name does not leak into later
    // tests.
    ~NameGuard() { QCoreApplication::setApplicationName(name); }
};

} // namespace

TEST(HarnessSandbox, RunDataAndSettingsLandInTheTestTree) {
    testkit::Sandbox sandbox;
    NameGuard guard;
    // An ASSERT rather than an EXPECT: if the sandbox was refused, the test returns here and the
    // settings write below never happens.
    ASSERT_TRUE(useHarnessSandbox(QCoreApplication::instance(), QStringLiteral("printer")));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Quorvane Ravoziv/harness/printer"));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_TRUE(QDir(data).exists());
    // The test tree hangs below the home directory, so this also shows that the home in use is the
    // one of the testkit::Sandbox.
    EXPECT_TRUE(data.startsWith(sandbox.root())) << data.toStdString();
    EXPECT_TRUE(isInsideHarnessTree(data));

    // Built after the redirection and without arguments, as ordinary application code would do it,
    // so it has to pick up the redirected folder by itself.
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
    // The path still contains ".qttest" and passes isInsideHarnessTree(); it is the failing
    // mkpath() that makes the call return false.
    EXPECT_FALSE(useHarnessSandbox(QCoreApplication::instance(), QStringLiteral("blocked")));
}

TEST(HarnessSandbox, PathsOutsideTheTestTreeAreNotIsolated) {
    EXPECT_FALSE(isInsideHarnessTree(QString()));
    // There is no ".qttest" folder in this path, so the answer is false whether or not an earlier
    // test left test mode on.
    EXPECT_FALSE(isInsideHarnessTree(QStringLiteral("/home/user/.local/share/Quorvane Trading")));
}

TEST(TemporarySettingsStore, DefaultSettingsGoToItsFolderWhileItLives) {
    testkit::Sandbox sandbox;
    // Kept outside the block because the path is needed after the store is gone.
    QString folder;
    {
        TemporarySettingsStore store;
        ASSERT_TRUE(store.isValid());
        folder = store.path();
        // Declared after the store and so destroyed before it, while the folder still exists.
        QSettings settings;
        EXPECT_EQ(settings.format(), QSettings::IniFormat);
        EXPECT_TRUE(settings.fileName().startsWith(folder)) << settings.fileName().toStdString();
    }
    // The store owns the QTemporaryDir, which removes its folder when it is destroyed.
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_EQ(QSettings::defaultFormat(), QSettings::NativeFormat);
}

TEST(TemporarySettingsStore, RefusesInsteadOfFallingBackToTheRealStore) {
    testkit::Sandbox sandbox;
    QString realFile;
    {
        // Written before the store exists, so this lands in the file that the rest of the test
        // must find unchanged.
        QSettings real;
        real.setValue(QStringLiteral("user/own"), 42);
        real.sync();
        realFile = real.fileName();
    }
    const QByteArray before = testkit::Sandbox::readFile(realFile);
    // Without this, an empty or unread file would make the comparison at the end pass without
    // proving anything.
    ASSERT_TRUE(before.contains("own=42"));
    // A temporary folder below a regular file cannot be made, not even by root.
    sandbox.setEnv("TMPDIR", (sandbox.writeFile(QStringLiteral("plain-file"), "x") + QStringLiteral("/tmp")).toUtf8());
    {
        // TMPDIR now names no folder, so usableTemporaryPath() returns an empty string, no folder
        // is made, and the store points the settings at its refused path.
        TemporarySettingsStore store;
        EXPECT_FALSE(store.isValid());
        EXPECT_TRUE(store.path().isEmpty());
        QSettings settings;
        EXPECT_NE(settings.fileName(), realFile);
        EXPECT_FALSE(settings.contains(QStringLiteral("user/own"))) << "the real store was read";
        settings.setValue(QStringLiteral("harness/touched"), true);
        settings.sync();
        // setValue() reports nothing itself; the failure shows in the status once sync() has tried
        // to write.
        EXPECT_NE(settings.status(), QSettings::NoError);
        // This constructor uses the native format whatever the default format is, so it checks
        // that the native folder was redirected along with the INI one.
        QSettings explicitlyNamed(QStringLiteral("Quorvane Trading"), QStringLiteral("Quorvane Ravoziv"));
        EXPECT_NE(explicitlyNamed.fileName(), realFile);
    }
    EXPECT_EQ(testkit::Sandbox::readFile(realFile), before);
    EXPECT_EQ(QSettings::defaultFormat(), QSettings::NativeFormat);
    // A fresh default object resolves to the first file again, so the destructor restored the
    // folder as well as the format.
    EXPECT_EQ(QSettings().fileName(), realFile);
}

// Runs only as the child process of the test below: the user already has settings, then a
// switch body enters its isolated run the one sanctioned way and writes a setting.
TEST(HarnessRunChild, WritesOneSettingAfterEnteringItsRun) {
    const QByteArray mode = qgetenv("QUORVANE_HARNESS_CHILD");
    // In an ordinary run of the suite the variable is unset, and the test skips before it writes
    // anything.
    if (mode.isEmpty())
        GTEST_SKIP() << "runs only as the child of HarnessRun.EntryMakesTheIsolationOrEndsWithExit4";
    {
        QSettings real;
        real.setValue(QStringLiteral("user/own"), 42);
        real.sync();
        // The parent test finds this file by the printed path and reads it once the child has
        // ended.
        std::fprintf(stderr, "real settings: %s\n", real.fileName().toUtf8().constData());
    }
    // Any value other than "sandbox" or "settings" selects both, which is how the parent's "both"
    // gets there.
    const HarnessIsolation isolation = mode == "sandbox"    ? HarnessIsolation::Sandbox
                                       : mode == "settings" ? HarnessIsolation::TemporarySettings
                                                            : HarnessIsolation::SandboxAndTemporarySettings;
    // Held until the test ends, so the settings below are written while the temporary folder is in
    // place. When the isolation fails this call does not return, and "run settings:" is never
    // printed.
    const auto store = enterHarnessRun(QCoreApplication::instance(), QStringLiteral("child"), isolation);
    QSettings settings;
    settings.setValue(QStringLiteral("harness/touched"), true);
    settings.sync();
    std::fprintf(stderr, "run settings: %s\n", settings.fileName().toUtf8().constData());
    std::fflush(stderr);
    EXPECT_EQ(settings.status(), QSettings::NoError);
}

TEST(HarnessRun, EntryMakesTheIsolationOrEndsWithExit4) {
    struct Case {
        const char* what;
        const char* mode;
        const char* blocked; // a plain file made where the run needs a folder
        const char* tmpdir;  // relative to the sandbox
        int exitCode;
    };
    // The three ways to spoil TMPDIR, below a file, a file itself, or missing, all fail the folder
    // test in usableTemporaryPath(). The last row has a good TMPDIR but a plain file where the
    // data tree belongs, so it is the sandbox step that refuses.
    const Case cases[] = {
        {"temporary settings, temporary folder usable", "settings", nullptr, "tmp", 0},
        {"temporary settings, temporary folder under a file", "settings", "plain", "plain/tmp",
         harness::kExitSandboxUnavailable},
        {"temporary settings, temporary folder is a plain file", "settings", "plain", "plain",
         harness::kExitSandboxUnavailable},
        {"temporary settings, temporary folder missing", "settings", nullptr, "no-such-tmp",
         harness::kExitSandboxUnavailable},
        {"sandbox and settings, temporary folder under a file", "both", "plain", "plain/tmp",
         harness::kExitSandboxUnavailable},
        {"sandbox, data tree under a file", "sandbox", ".qttest/share", "tmp", harness::kExitSandboxUnavailable},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so a blocking file from one row cannot affect the next.
        testkit::Sandbox sandbox;
        if (c.blocked)
            sandbox.writeFile(QString::fromLatin1(c.blocked), "x");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORVANE_HARNESS_CHILD"), QString::fromLatin1(c.mode));
        env.insert(QStringLiteral("TMPDIR"), sandbox.path(QString::fromLatin1(c.tmpdir)));
        QProcess child;
        child.setProcessEnvironment(env);
        // Runs this same test program with a filter for the one child test. It needs its own
        // process because a refusal ends the process, which would take the whole suite with it.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=HarnessRunChild.WritesOneSettingAfterEnteringItsRun")});
        ASSERT_TRUE(child.waitForFinished(30000)) << c.what;
        const QByteArray err = child.readAllStandardError();
        // Ending through _Exit with a code still counts as a normal exit, so this tells a refusal
        // from a crash.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << c.what;
        EXPECT_EQ(child.exitCode(), c.exitCode) << c.what << "\n" << err.constData();

        const qsizetype at = err.indexOf("real settings: ");
        ASSERT_GE(at, 0) << c.what << "\n" << err.constData();
        // The label "real settings: " is 15 characters long. With the label at 0 and the line
        // break at 35, the path starts at 15 and is 35 - 0 - 15 = 20 bytes long.
        const QByteArray realFile = err.mid(at + 15, err.indexOf('\n', at) - at - 15);
        const QByteArray real = testkit::Sandbox::readFile(QString::fromUtf8(realFile));
        // Shows that the right file was read; otherwise the next check would pass on an empty one.
        EXPECT_TRUE(real.contains("own=42")) << c.what;
        EXPECT_FALSE(real.contains("touched")) << c.what << ": the run wrote the real settings";
        if (c.exitCode == 0) {
            EXPECT_TRUE(err.contains("run settings: " + sandbox.path(QStringLiteral("tmp")).toUtf8()))
                << c.what << "\n"
                << err.constData();
        } else {
            // Both refusal messages, for the sandbox and for the temporary store, contain these
            // words, so one check serves all the failing rows.
            EXPECT_TRUE(err.contains("could not be made")) << c.what << "\n" << err.constData();
            EXPECT_FALSE(err.contains("run settings: ")) << c.what << ": the run went on";
        }
    }
}
