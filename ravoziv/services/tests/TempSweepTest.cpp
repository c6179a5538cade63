// The update's temporary folder and its sweep: a folder of this user's own that nobody else can
// enter, exact names removed at any age, look-alikes, folders and links left alone, splash
// markers of this process or under two minutes old kept, and a second pass that finds nothing.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "Sandbox.h"
#include "services/UpdateChecker.h"

using namespace quorvane;
using quorvane::testkit::Sandbox;

namespace {

QString nameOf(const QString& path) { return QFileInfo(path).fileName(); }

// Fixture maker for the sweep tests: creates or overwrites one file, sets its age when asked, and
// returns the full path for later existence checks. Without a valid time the file keeps the moment
// of writing, so it counts as brand new.
QString write(const QString& dir, const QString& name, const QByteArray& bytes, const QDateTime& modified = {}) {
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    f.flush(); // the write would otherwise set the time again when the file closes
    if (modified.isValid())
        f.setFileTime(modified, QFileDevice::FileModificationTime);
    return path;
}

// lstat reads the entry itself rather than what a link points to, and the mask drops the file type
// bits so the result compares directly with 0700. The struct starts zeroed, so a path that can't
// be read gives 0, which fails that comparison.
mode_t modeOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

} // namespace

TEST(UpdateTempFolder, APrivateFolderOfThisUserHoldsDownloadsAndMarkers) {
    Sandbox sandbox;
    const QString dir = UpdateChecker::tempDir();
    ASSERT_FALSE(dir.isEmpty());
    // absolutePath of the folder's own info is its parent, so this pins the folder directly under
    // the system's temporary directory.
    EXPECT_EQ(QFileInfo(dir).absolutePath(), QDir(QDir::tempPath()).absolutePath());
    EXPECT_EQ(modeOf(dir), 0700u);
    EXPECT_EQ(QFileInfo(UpdateChecker::artifactPath("1.2.3")).absolutePath(), dir);
    EXPECT_EQ(nameOf(UpdateChecker::artifactPath("1.2.3")), "quorvane-update-1.2.3.dmg");
    EXPECT_EQ(QFileInfo(UpdateChecker::splashSentinelPath(42)).absolutePath(), dir);
    EXPECT_EQ(nameOf(UpdateChecker::splashSentinelPath(42)), "quorvane-splash-42.ready");

    // A looser mode of our own folder is tightened.
    ::chmod(QFile::encodeName(dir).constData(), 0755);
    // The call that returns the path also repairs the mode, so callers get the same folder back
    // with 0700 restored.
    EXPECT_EQ(UpdateChecker::tempDir(), dir);
    EXPECT_EQ(modeOf(dir), 0700u);

    // A link in its place (another user could plant one) is refused, never followed.
    QDir(dir).removeRecursively();
    // The link leads to a real, usable directory. A refusal can therefore only come from the entry
    // being a link, not from a missing target.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), dir));
    EXPECT_TRUE(UpdateChecker::tempDir().isEmpty());
    EXPECT_TRUE(UpdateChecker::artifactPath("1.2.3").isEmpty());
    EXPECT_TRUE(UpdateChecker::splashSentinelPath(42).isEmpty());
    // Removes the link and not the directory behind it, which frees the path for the folder made
    // below.
    QFile::remove(dir);

    // A folder another account owns is refused (only an administrator can arrange one here).
    if (::geteuid() == 0) {
        // Made by the test itself first and then handed to a different owner, so ownership is what
        // is wrong with it when the path is asked for.
        QDir().mkpath(dir);
        ASSERT_EQ(::chown(QFile::encodeName(dir).constData(), 65534, 65534), 0);
        EXPECT_TRUE(UpdateChecker::tempDir().isEmpty());
        ::chown(QFile::encodeName(dir).constData(), 0, 0);
    }
}

// Folder, process id and clock are all passed in, so ages are set by arithmetic on one fixed
// moment and the test never has to sleep.
TEST(UpdateTempSweep, RemovesExactNamesKeepsLookAlikesAndRecentMarkers) {
    Sandbox sandbox;
    QTemporaryDir a;
    QTemporaryDir b;
    ASSERT_TRUE(a.isValid() && b.isValid());
    const qint64 pid = 4242;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString dmg = QStringLiteral("quorvane-update-%1.dmg");
    const QString marker = QStringLiteral("quorvane-splash-%1.ready");

    // The sizes differ so the byte count can be checked: 3000 + 2000 + 1000 = 6000. All three are
    // freshly written, which shows that downloads need no minimum age. The third carries a
    // six-letter suffix after the extension and is still a target.
    const QStringList targets{write(a.path(), dmg.arg("1.10.62"), QByteArray(3000, 'A')),
                              write(a.path(), dmg.arg("1.10.236"), QByteArray(2000, 'B')),
                              write(a.path(), dmg.arg("1.10.237") + ".AbCdEf", QByteArray(1000, 'C'))};
    // The two markers are kept for different reasons: this one belongs to another process but is
    // only 5 seconds old, the next is an hour old but carries the id passed to the sweep.
    const QString otherMarker = write(a.path(), marker.arg(pid + 1), "1", now.addSecs(-5));
    const QString ownMarker = write(a.path(), marker.arg(pid), "1", now.addSecs(-3600));
    // Each name misses the pattern in one way: another ending, five suffix letters instead of six,
    // a leading letter, no version, spaces in the version, a process id that isn't a number. The
    // marker ending in .tmp is an hour old, so its name alone must keep it.
    const QStringList lookAlikes{
        write(a.path(), "Quorvane-Ravoziv-1.10.236-win64.exe", "MZ"),
        write(a.path(), dmg.arg("1.10.62") + ".bak", "x"),
        write(a.path(), dmg.arg("1.10.62") + ".AbCdE", "x"),
        write(a.path(), "x" + dmg.arg("1.10.62"), "x"),
        write(a.path(), dmg.arg(""), "x"),
        write(a.path(), dmg.arg("1 10 62"), "x"),
        write(a.path(), "quorvane-splash-abc.ready", "1"),
        write(a.path(), marker.arg(pid + 2) + ".tmp", "1", now.addSecs(-3600)),
        write(a.path(), "quorvane-ravoziv.instance.lock", "1"),
    };
    // Both the folder and the file inside it carry names the sweep would remove if they were plain
    // files at the top level.
    const QString folder = QDir(a.path()).filePath(dmg.arg("9.9.9"));
    QDir().mkpath(folder);
    const QString inner = write(folder, dmg.arg("1.0.0"), "x");
    const QString precious = write(b.path(), "precious.bin", "keep");
    // The link has a matching name too and points into a second folder, so following it would cost
    // a file the sweep was never pointed at.
    const QString link = QDir(a.path()).filePath(dmg.arg("8.8.8"));
    ASSERT_TRUE(QFile::link(precious, link));

    const TempSweepStats first = UpdateChecker::sweepStaleTempFiles(a.path(), pid, now);
    // Only the three targets count as removed. Look-alikes, the folder and the link are passed
    // over and don't show up as refused.
    EXPECT_EQ(first.removedFiles, 3);
    EXPECT_EQ(first.removedBytes, 6000);
    EXPECT_EQ(first.keptRecentMarkers, 2);
    EXPECT_EQ(first.keptRefused, 0);
    for (const QString& t : targets)
        EXPECT_FALSE(QFileInfo::exists(t)) << nameOf(t).toStdString();
    EXPECT_TRUE(QFileInfo::exists(otherMarker) && QFileInfo::exists(ownMarker));
    for (const QString& l : lookAlikes)
        EXPECT_TRUE(QFileInfo::exists(l)) << nameOf(l).toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo::exists(inner)) << "folders are not entered";
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(precious)) << "links are not followed";

    // Only the clock moves on: the other process's marker is now 605 seconds old, past the two
    // minutes, while the own marker is 4200 seconds old and still stays.
    const TempSweepStats later = UpdateChecker::sweepStaleTempFiles(a.path(), pid, now.addSecs(600));
    EXPECT_EQ(later.removedFiles, 1);
    EXPECT_FALSE(QFileInfo::exists(otherMarker)) << "another process's old marker goes";
    EXPECT_TRUE(QFileInfo::exists(ownMarker)) << "this process's own stays at any age";

    // Same clock as the pass before, so nothing has aged in between and a repeat must find no
    // work.
    const TempSweepStats again = UpdateChecker::sweepStaleTempFiles(a.path(), pid, now.addSecs(600));
    EXPECT_EQ(again.removedFiles, 0);
    EXPECT_EQ(again.keptRefused, 0);
    for (const QString& l : lookAlikes)
        EXPECT_TRUE(QFileInfo::exists(l)) << nameOf(l).toStdString();

    // A folder that was never created and an empty path both end in zero counts instead of an
    // error.
    const TempSweepStats missing = UpdateChecker::sweepStaleTempFiles(a.filePath("nope"), pid, now);
    EXPECT_EQ(missing.removedFiles + missing.keptRefused + missing.keptRecentMarkers, 0);
    EXPECT_EQ(UpdateChecker::sweepStaleTempFiles(QString(), pid, now).removedFiles, 0);
}

TEST(UpdateTempSweep, AFileTheSystemWillNotDeleteIsKeptAndCounted) {
    // Must come first: the skip leaves the test before any permissions are changed.
    if (::geteuid() == 0)
        GTEST_SKIP() << "an administrator may delete any file: no refusal can be arranged";
    QTemporaryDir c;
    // Deleting a file needs write permission on its folder, not on the file, so the folder is what
    // gets locked. The mode is put back right after the sweep, before the checks, or the temporary
    // folder could not clean itself up.
    const QString file = write(c.path(), "quorvane-update-1.10.100.dmg", "MZ");
    ::chmod(QFile::encodeName(c.path()).constData(), 0500);
    const TempSweepStats stats = UpdateChecker::sweepStaleTempFiles(c.path(), 1, QDateTime::currentDateTimeUtc());
    ::chmod(QFile::encodeName(c.path()).constData(), 0700);
    EXPECT_EQ(stats.keptRefused, 1);
    EXPECT_EQ(stats.removedFiles, 0);
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST(UpdateTempSweep, TheSweepWithoutArgumentsEmptiesTheFolderTheUpdaterWritesInto) {
    Sandbox sandbox;
    // The paths come from the updater's own functions, so this fails if the default sweep ever
    // looks in a different folder than the one downloads go to.
    const QString download = UpdateChecker::artifactPath("3.0.0");
    write(QFileInfo(download).absolutePath(), nameOf(download), "x");
    // Uses the real process id, because the sweep without arguments is given none and has to find
    // its own.
    const QString ownMarker = UpdateChecker::splashSentinelPath(QCoreApplication::applicationPid());
    write(QFileInfo(ownMarker).absolutePath(), nameOf(ownMarker), "1");
    const TempSweepStats stats = UpdateChecker::sweepStaleTempFiles();
    EXPECT_EQ(stats.removedFiles, 1);
    EXPECT_FALSE(QFileInfo::exists(download));
    EXPECT_TRUE(QFileInfo::exists(ownMarker));
}
