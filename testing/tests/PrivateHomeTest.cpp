// Each test program runs in a home of its own: two programs that ctest runs at once never read
// each other's settings (a language one test chose once showed up in another's texts), and the
// home is gone when the program ends. A test program started by a test keeps its parent's home.
#include "PrivateHome.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

const char* const kChildSwitch = "QUORVANE_PRIVATE_HOME_CHILD";

bool isBelow(const QString& path, const QString& folder) {
    return QDir::cleanPath(path).startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
}

} // namespace

TEST(PrivateHome, TheProgramsHomeAndEveryStandardFolderAreItsOwn) {
    const QString home = qEnvironmentVariable("HOME");
    ASSERT_FALSE(home.isEmpty());
    EXPECT_EQ(qEnvironmentVariable(quorvane::testkit::PrivateHome::kMarker).toStdString(), home.toStdString());
    EXPECT_TRUE(QFileInfo(home).isDir());
    EXPECT_TRUE(QFileInfo(home).fileName().startsWith(QLatin1String("quorvane-home-"))) << home.toStdString();
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir)
        EXPECT_NE(QDir::cleanPath(home).toStdString(),
                  QDir::cleanPath(QString::fromLocal8Bit(user->pw_dir)).toStdString());
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const QString folder = qEnvironmentVariable(name);
        EXPECT_TRUE(isBelow(folder, home)) << name << "=" << folder.toStdString();
        EXPECT_TRUE(QFileInfo(folder).isDir()) << name;
    }
    struct stat runtime {};
    ASSERT_EQ(::stat(qgetenv("XDG_RUNTIME_DIR").constData(), &runtime), 0);
    EXPECT_EQ(runtime.st_mode & 0777, 0700u) << "a runtime folder is the user's alone";
    // Where a test's settings, language among them, are kept.
    EXPECT_TRUE(isBelow(QSettings().fileName(), home)) << QSettings().fileName().toStdString();
    EXPECT_TRUE(isBelow(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), home));
    EXPECT_TRUE(isBelow(QDir::tempPath(), home)) << QDir::tempPath().toStdString();
}

// Run only as the child of the case below: chooses a language and says where its home is.
TEST(PrivateHomeChild, DISABLED_ChoosesALanguageAndSaysItsHome) {
    ASSERT_TRUE(qEnvironmentVariableIsSet(kChildSwitch));
    QSettings settings;
    settings.setValue(QStringLiteral("prefs/language"), QStringLiteral("de"));
    settings.sync();
    ASSERT_EQ(settings.status(), QSettings::NoError);
    std::printf("child-home=%s\n", qPrintable(qEnvironmentVariable("HOME")));
    std::fflush(stdout);
}

TEST(PrivateHome, AnotherProgramNeverSharesItAndItsOwnGoesAtItsEnd) {
    const QString home = qEnvironmentVariable("HOME");
    QSettings().remove(QStringLiteral("prefs/language"));
    QSettings().sync();
    const struct {
        const char* name;
        bool inheritsTheHome; // started by this program, not by ctest beside it
    } cases[] = {{"a program ctest runs beside this one", false}, {"a program this one starts", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildSwitch), QStringLiteral("1"));
        if (!c.inheritsTheHome)
            env.remove(QString::fromLatin1(quorvane::testkit::PrivateHome::kMarker));
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=PrivateHomeChild.DISABLED_ChoosesALanguageAndSaysItsHome")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        ASSERT_EQ(child.exitCode(), 0) << out.toStdString();
        const QString childHome = out.section(QStringLiteral("child-home="), 1).section(QLatin1Char('\n'), 0, 0);
        ASSERT_FALSE(childHome.isEmpty()) << out.toStdString();
        QSettings mine;
        mine.sync();
        if (c.inheritsTheHome) {
            EXPECT_EQ(childHome.toStdString(), home.toStdString());
            EXPECT_TRUE(QFileInfo(home).isDir()) << "the child leaves its parent's home in place";
            EXPECT_EQ(mine.value(QStringLiteral("prefs/language")).toString(), QStringLiteral("de"));
            mine.remove(QStringLiteral("prefs/language"));
            mine.sync();
        } else {
            EXPECT_NE(childHome.toStdString(), home.toStdString());
            EXPECT_FALSE(QFileInfo::exists(childHome)) << "removed when the child ended";
            EXPECT_FALSE(mine.contains(QStringLiteral("prefs/language"))) << "the other program's language";
        }
    }
}

// Run only as the child of the case below: a setting kept by an object that outlives main is
// written when that object goes, after the home was taken away.
TEST(PrivateHomeChild, DISABLED_KeepsASettingPastTheEndOfMain) {
    ASSERT_TRUE(qEnvironmentVariableIsSet(kChildSwitch));
    static QSettings heldPastMain;
    heldPastMain.setValue(QStringLiteral("prefs/language"), QStringLiteral("fr"));
    std::printf("child-home=%s\n", qPrintable(qEnvironmentVariable("HOME")));
    std::fflush(stdout);
}

TEST(PrivateHome, ItsHomeIsGoneEvenWhenASettingIsWrittenAfterMainReturns) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildSwitch), QStringLiteral("1"));
    env.remove(QString::fromLatin1(quorvane::testkit::PrivateHome::kMarker));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=PrivateHomeChild.DISABLED_KeepsASettingPastTheEndOfMain")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    ASSERT_EQ(child.exitCode(), 0) << out.toStdString();
    const QString childHome = out.section(QStringLiteral("child-home="), 1).section(QLatin1Char('\n'), 0, 0);
    ASSERT_FALSE(childHome.isEmpty()) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(childHome)) << "a late write made the home again and it stayed";
}

// Run only as the child of the case below: leaves what a test must not, a file in the temporary
// folder and a folder beside it, and says where its home is.
TEST(PrivateHomeChild, DISABLED_LeavesFilesInTheTemporaryFolder) {
    ASSERT_TRUE(qEnvironmentVariableIsSet(kChildSwitch));
    QFile left(QDir::temp().filePath(QStringLiteral("left-by-a-test.png")));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("x");
    left.close();
    ASSERT_TRUE(QDir::temp().mkpath(QStringLiteral("Quorvane Ravoziv-aB3dE5")));
    std::printf("child-home=%s\n", qPrintable(qEnvironmentVariable("HOME")));
    std::fflush(stdout);
}

// A program whose tests all pass but leave something in the temporary folder fails and names
// it; the folder goes with its home all the same.
TEST(PrivateHome, AProgramThatLeavesFilesInTheTemporaryFolderFailsAndNamesThem) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildSwitch), QStringLiteral("1"));
    env.remove(QString::fromLatin1(quorvane::testkit::PrivateHome::kMarker));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=PrivateHomeChild.DISABLED_LeavesFilesInTheTemporaryFolder")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(child.readAllStandardError());
    EXPECT_TRUE(out.contains(QLatin1String("[  PASSED  ] 1 test."))) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("the tests left 2 thing(s) in the temporary folder"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("\n  left-by-a-test.png\n"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("\n  Quorvane Ravoziv-aB3dE5\n"))) << err.toStdString();
    const QString childHome = out.section(QStringLiteral("child-home="), 1).section(QLatin1Char('\n'), 0, 0);
    ASSERT_FALSE(childHome.isEmpty()) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(childHome)) << "removed when the child ended";
}
