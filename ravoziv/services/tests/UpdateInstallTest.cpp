// Both install routes on real files. The portable route swaps a copy of a small program in a
// temporary folder for its newer build, which the relaunch really starts (it writes a marker),
// and rolls back and forth between the two. The bundle route runs its tool chain with scripts
// standing in for the macOS tools.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "Deadlines.h"
#include "HttpService.h"
#include "Sandbox.h"
#include "TestSigningKey.h"
#include "services/UpdateChecker.h"
#include "services/UpdateInstaller.h"
#include "services/UpdateSignature.h"

using namespace quorvane;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpService;
using quorvane::testkit::readWholeFile;
using quorvane::testkit::Sandbox;
using quorvane::testkit::TestSigningKey;

namespace {

// Used both to set the mode and to check it. A check masks with it first, because permissions()
// can report further bits, so bits outside the mask go unnoticed.
constexpr QFileDevice::Permissions kMode0755 = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

// A folder holding a copy of build v1 of the probe, standing in for the installed terminal.
struct InstalledProbe {
    // Declared first, so it is destroyed last: the destructor body and the other members finish
    // before the folder's owner goes.
    Sandbox sandbox;
    QString exe;
    QString marker;
    // Counted by the hook that stands in for quitting, so the test process lives on to look at the
    // result.
    int quits = 0;

    InstalledProbe() {
        exe = sandbox.path("install/quorvane-ravoziv");
        // QFile::copy makes no folders, so the target's folder has to exist before the copy.
        QDir().mkpath(sandbox.path("install"));
        QFile::copy(QStringLiteral(QUORVANE_UPDATE_PROBE_V1), exe);
        QFile::setPermissions(exe, kMode0755);
        marker = sandbox.path("marker.txt");
        // A started build inherits the environment and finds its marker file through this
        // variable, so it must be set before the first start.
        sandbox.setEnv("QUORVANE_UPDATE_PROBE_MARKER", marker.toUtf8());
        UpdateChecker::setExecutablePathForTesting(exe);
        // The hook captures this object's address, so an InstalledProbe has to stay where it was
        // built until the destructor takes the hook away.
        UpdateChecker::setQuitForTesting([this] { ++quits; });
    }
    // Both overrides are static state shared by the whole test process. Left in place, the quit
    // hook would count into a destroyed object and the next test would work on this folder.
    ~InstalledProbe() {
        UpdateChecker::setExecutablePathForTesting({});
        UpdateChecker::setQuitForTesting(nullptr);
    }
    // The versions the started builds wrote, in order.
    QStringList started() const {
        // Each start appends one line, so "v2\nv1\n" reads as {"v2", "v1"}. The empty part after
        // the last newline is skipped, and with nothing written the list is empty.
        return QString::fromUtf8(readWholeFile(marker)).split('\n', Qt::SkipEmptyParts);
    }
    // A started build runs as its own process and writes its line at some later moment. The wait
    // also ends when there are more than n lines, so callers compare the exact list afterwards.
    bool waitForStarts(int n) const {
        return QTest::qWaitFor([&] { return started().size() >= n; }, 20000);
    }
};

QByteArray probeBytes(const char* path) { return readWholeFile(QString::fromUtf8(path)); }

} // namespace

TEST(PortableInstall, AVerifiedDownloadSwapsTheExecutableStartsItAndKeepsTheOldOne) {
    InstalledProbe installed;
    TestSigningKey key;
    update::setTrustedPublicKeyForTesting(key.publicKeyPem());
    // A guard object rather than a call at the end: a failing ASSERT returns from the test at
    // once, and the test's key must still be withdrawn.
    struct KeyReset {
        ~KeyReset() { update::setTrustedPublicKeyForTesting({}); }
    } keyReset;
    HttpService service;
    ASSERT_TRUE(service.start());
    const QByteArray v2 = probeBytes(QUORVANE_UPDATE_PROBE_V2);
    // An unreadable probe would give empty bytes, and the comparisons below could then agree on
    // nothing.
    ASSERT_FALSE(v2.isEmpty());
    service.setReply("/dl/ravoziv", HttpReply::json(v2));
    // The info filled in below sets no signature address; the signature is served under the
    // download's own path with ".sig" added. It signs exactly the bytes served above.
    service.setReply("/dl/ravoziv.sig", HttpReply::json(key.sign(v2)));

    UpdateChecker checker("1.0.0");
    QStringList statuses;
    QStringList failures;
    QObject::connect(&checker, &UpdateChecker::updateStatus, [&](const QString& s) { statuses << s; });
    QObject::connect(&checker, &UpdateChecker::applyFailed, [&](const QString& s) { failures << s; });
    QSignalSpy aboutToApply(&checker, &UpdateChecker::aboutToApplyUpdate);
    UpdateInfo info;
    info.version = "2.0.0";
    info.url = service.baseUrl() + "/dl/ravoziv";
    info.sha256 = QCryptographicHash::hash(v2, QCryptographicHash::Sha256).toHex();
    info.notes = "Faster ladder.";
    info.kind = "portable";
    checker.downloadAndApply(info);
    // Ends on either outcome, so a failed install is reported at once with its own text by the
    // next check instead of as a timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return installed.quits > 0 || !failures.isEmpty(); }, 20000));
    ASSERT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    EXPECT_EQ(statuses, QStringList({"Downloading update…", "Verifying…", "Restarting…"}));
    EXPECT_EQ(aboutToApply.count(), 1);
    EXPECT_EQ(installed.quits, 1);

    EXPECT_EQ(readWholeFile(installed.exe), v2);
    EXPECT_EQ(QFileInfo(installed.exe).permissions() & kMode0755, kMode0755) << "the new file is executable";
    EXPECT_EQ(readWholeFile(installed.exe + ".old"), probeBytes(QUORVANE_UPDATE_PROBE_V1));
    EXPECT_FALSE(QFile::exists(UpdateChecker::artifactPath("2.0.0"))) << "the download is removed";
    // The quit hook can run before the new process has written its marker, so the start needs a
    // wait of its own.
    ASSERT_TRUE(installed.waitForStarts(1));
    EXPECT_EQ(installed.started(), QStringList{"v2"}) << "the relaunch started the new build";
    QSettings settings;
    // The previous version is the one the checker was built with, the running build's, while the
    // pending notes belong to the version just installed.
    EXPECT_EQ(settings.value("update/prevVersion").toString(), "1.0.0");
    EXPECT_EQ(settings.value("update/pendingNotes").toString(), "Faster ladder.");
    EXPECT_EQ(settings.value("update/pendingNotesVersion").toString(), "2.0.0");
}

TEST(PortableInstall, EveryFailurePutsTheRunningBuildBack) {
    InstalledProbe installed;
    const QByteArray v1 = readWholeFile(installed.exe);
    struct Case {
        const char* name;
        QString artifact; // what the download left
        const char* error;
    };
    // This file exists and can be copied, so the install gets past the copy and fails only when it
    // tries to start the result.
    const QString notAProgram = installed.sandbox.writeFile("not-a-program.dmg", "plain text, not a program\n");
    const Case cases[] = {
        {"the copy fails", installed.sandbox.path("missing.dmg"),
         "Couldn't write the new app binary; kept the current one."},
        {"the new build does not start", notAProgram, "Couldn't start the new version; kept the current one."},
    };
    for (const Case& c : cases) {
        // A new installer for each case, but the same installed file: every case must leave v1 in
        // place or the next one would start from the wrong build.
        PortableInstaller installer(installed.exe, "1.0.0");
        QSignalSpy finished(&installer, &UpdateInstaller::finished);
        installer.install(c.artifact, true);
        // wait() notices only signals emitted after it is called. A failure already reported
        // inside install() is found by the count instead, once the wait has run out.
        ASSERT_TRUE(finished.wait(10000) || finished.count() == 1) << c.name;
        EXPECT_FALSE(finished.first().at(0).toBool()) << c.name;
        EXPECT_EQ(finished.first().at(1).toString(), c.error) << c.name;
        EXPECT_EQ(readWholeFile(installed.exe), v1) << c.name;
        // By the time of a failed start the old build has been moved aside, so undoing means
        // moving it back, not copying it: no ".old" may remain.
        EXPECT_FALSE(QFile::exists(installed.exe + ".old")) << c.name;
        EXPECT_FALSE(QSettings().contains("update/prevVersion")) << "written only after success: " << c.name;
    }
    // The executable's folder refuses the rename aside: nothing changes.
    PortableInstaller elsewhere(installed.sandbox.path("no-such-folder/quorvane-ravoziv"), "1.0.0");
    QSignalSpy finished(&elsewhere, &UpdateInstaller::finished);
    elsewhere.install(notAProgram, true);
    // No wait here: this failure has to be reported before install() returns.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().at(1).toString(), "Couldn't stage the app for replacement.");
    // The marker is shared by all the attempts in this test, so an empty list covers the loop's
    // cases as well.
    EXPECT_TRUE(installed.started().isEmpty()) << "nothing was started";
}

// A quit, a crash or a power cut can come while a build of many megabytes is copied: at every
// moment of the copy the installed executable is in place, whole, and a copy an earlier
// attempt left half written is no part of the new build.
TEST(PortableInstall, TheInstalledBuildStaysInPlaceWhileTheNewOneIsCopied) {
    InstalledProbe installed;
    const QByteArray v1 = readWholeFile(installed.exe);
    const QString big = installed.sandbox.path("big.dmg");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(128) * 1048576)); // sparse: room is taken only by the copy
    }
    const QString leftover = installed.exe + ".new";
    // The same path as `leftover`, given relative to the sandbox. Its 23 bytes make a reused
    // partial copy show up in the size check at the end.
    installed.sandbox.writeFile("install/quorvane-ravoziv.new", "half of an earlier copy");

    PortableInstaller installer(installed.exe, "1.0.0");
    QSignalSpy finished(&installer, &UpdateInstaller::finished);
    // The second argument asks for a start of the new build. It is false here because a file of
    // zeros is no program, and a failed start would undo the swap.
    installer.install(big, false);
    int looks = 0;
    int missing = 0;
    QElapsedTimer waited;
    waited.start();
    // Each pass looks at the file first and then gives the event loop about a millisecond. Once
    // the signal has come the loop ends without another look, so the new build's size is not
    // counted as a missing one.
    while (finished.isEmpty() && waited.elapsed() < testkit::kMustHappenMs) {
        ++looks;
        // A missing file has size 0, so one comparison catches both a file that is gone and one
        // that is cut short. The QFileInfo is made anew each time because it caches what it has
        // read.
        if (QFileInfo(installed.exe).size() != v1.size())
            ++missing;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    ASSERT_FALSE(finished.isEmpty()) << "the install never ended";
    EXPECT_EQ(missing, 0) << "of " << looks << " looks during the copy, the installed build was gone or cut short";
    ASSERT_TRUE(finished.first().at(0).toBool()) << finished.first().at(1).toString().toStdString();
    // 128 * 1048576 is 134217728 bytes. Had the copy been appended to the 23 leftover bytes, the
    // size would be 134217751.
    EXPECT_EQ(QFileInfo(installed.exe).size(), qint64(128) * 1048576);
    EXPECT_EQ(readWholeFile(installed.exe + ".old"), v1);
    EXPECT_FALSE(QFile::exists(leftover));
}

TEST(PortableInstall, RollbackTwiceReturnsToTheBuildThatWasLeft) {
    InstalledProbe installed;
    // Read from the probe files, not from the installed path, because that path changes hands
    // three times in this test.
    const QByteArray v1 = probeBytes(QUORVANE_UPDATE_PROBE_V1);
    const QByteArray v2 = probeBytes(QUORVANE_UPDATE_PROBE_V2);
    QString error;
    {
        UpdateChecker checker("1.0.0");
        EXPECT_FALSE(UpdateChecker::rollbackAvailable()) << "neither .old nor .prev";
        EXPECT_FALSE(checker.rollbackToPrevious(&error));
        EXPECT_EQ(error, "No previous build is kept on this machine.");
    }
    // v1 updated to v2 (the portable route's end state), then the next start tidies up.
    const QString download = installed.sandbox.writeFile("v2.dmg", v2);
    {
        PortableInstaller installer(installed.exe, "1.0.0");
        QSignalSpy finished(&installer, &UpdateInstaller::finished);
        installer.install(download, true);
        ASSERT_TRUE(finished.wait(10000));
        ASSERT_TRUE(finished.first().at(0).toBool()) << finished.first().at(1).toString().toStdString();
    }
    // Waiting before each further swap keeps the marker's lines in order; two builds started close
    // together could write in either order.
    ASSERT_TRUE(installed.waitForStarts(1));
    // Stands for the new build's first start: it turns ".old" into ".prev", and only ".prev" is
    // what a rollback goes back to.
    UpdateChecker::cleanupAfterUpdate();
    EXPECT_FALSE(QFile::exists(installed.exe + ".old")) << "consumed";
    EXPECT_EQ(readWholeFile(installed.exe + ".prev"), v1) << "promoted, not deleted";
    EXPECT_TRUE(UpdateChecker::rollbackAvailable());
    EXPECT_EQ(UpdateChecker::rollbackVersion(), "1.0.0");

    {
        // The version given here is that of the build being left. It becomes the rollback version
        // after the next cleanup, which is why 2.0.0 is expected further down.
        UpdateChecker running("2.0.0");
        QSignalSpy aboutToApply(&running, &UpdateChecker::aboutToApplyUpdate);
        ASSERT_TRUE(running.rollbackToPrevious(&error)) << error.toStdString();
        EXPECT_EQ(aboutToApply.count(), 1) << "the workspace is saved first";
    }
    ASSERT_TRUE(installed.waitForStarts(2));
    EXPECT_EQ(installed.started(), QStringList({"v2", "v1"}));
    EXPECT_EQ(readWholeFile(installed.exe), v1);
    EXPECT_EQ(QFileInfo(installed.exe).permissions() & kMode0755, kMode0755);
    // The rollback uses ".prev" up by moving it into place. The build just left takes that name
    // only at the next cleanup.
    EXPECT_FALSE(QFile::exists(installed.exe + ".prev"));
    // The first update ran through PortableInstaller directly and never reached the quit hook, so
    // this one quit is the rollback's.
    EXPECT_EQ(installed.quits, 1);

    // The next start keeps the left build, and the second rollback returns to it.
    UpdateChecker::cleanupAfterUpdate();
    EXPECT_EQ(readWholeFile(installed.exe + ".prev"), v2);
    EXPECT_EQ(UpdateChecker::rollbackVersion(), "2.0.0");
    {
        UpdateChecker running("1.0.0");
        ASSERT_TRUE(running.rollbackToPrevious(&error)) << error.toStdString();
    }
    ASSERT_TRUE(installed.waitForStarts(3));
    EXPECT_EQ(installed.started(), QStringList({"v2", "v1", "v2"}));
    EXPECT_EQ(readWholeFile(installed.exe), v2);
    EXPECT_EQ(installed.quits, 2);
}

TEST(PortableInstall, TheNextStartKeepsOneGenerationAndAnEmptyFileIsNoBuild) {
    InstalledProbe installed;
    const QString old = installed.exe + ".old";
    const QString prev = installed.exe + ".prev";
    // No install runs in this test, so the version an update would have recorded is written by
    // hand.
    QSettings().setValue("update/prevVersion", "1.2.3");
    installed.sandbox.writeFile("install/quorvane-ravoziv.old", "MZ-stub");
    UpdateChecker::cleanupAfterUpdate();
    EXPECT_EQ(UpdateChecker::rollbackVersion(), "1.2.3");
    // Now a ".prev" already exists. QFile::rename does not overwrite, so the cleanup has to clear
    // the older generation out of the way for the newer one to take its name.
    installed.sandbox.writeFile("install/quorvane-ravoziv.old", "MZ-stub2");
    UpdateChecker::cleanupAfterUpdate();
    EXPECT_EQ(readWholeFile(prev), "MZ-stub2") << "the newest wins";
    EXPECT_FALSE(QFile::exists(old));
    installed.sandbox.writeFile("install/quorvane-ravoziv.prev", "");
    EXPECT_FALSE(UpdateChecker::rollbackAvailable());
    EXPECT_EQ(UpdateChecker::rollbackVersion(), "");
}

namespace {

// A disk image (here a folder the fake hdiutil copies onto the mount point), a running bundle,
// and the tool scripts.
struct BundleWorld {
    Sandbox sandbox;
    // The checker keeps a pointer to this member, which is how the failure cases can swap a single
    // tool after construction. The object must therefore stay in place until the destructor clears
    // the pointer.
    BundleTools tools;
    QString bundle;
    QString image;
    QString log;

    BundleWorld() {
        bundle = sandbox.path("Applications/Quorvane Ravoziv.app");
        sandbox.writeFile("Applications/Quorvane Ravoziv.app/Contents/MacOS/quorvane-ravoziv", "old build");
        image = sandbox.path("image");
        sandbox.writeFile("image/Quorvane Ravoziv.app/Contents/MacOS/quorvane-ravoziv", "new build");
        log = sandbox.path("tools.log");
        // The installer finds the bundle by going up from the executable, so the path has to have
        // the Contents/MacOS shape.
        UpdateChecker::setExecutablePathForTesting(bundle + "/Contents/MacOS/quorvane-ravoziv");
        // The call is "attach -nobrowse -readonly -noautoopen -mountpoint <mount> <image>", so $6
        // is the mount point and $7 the image. Detach empties the folder but leaves it standing,
        // so removing it is left to the installer.
        tools.hdiutil = script("hdiutil", "case \"$1\" in\n"
                                          "attach) cp -R \"$7\"/. \"$6\"/ ;;\n"
                                          "detach) rm -rf \"$2\"/* ;;\n"
                                          "esac\n");
        // With an empty body the script only logs, and its exit status is that of the echo: 0, an
        // accepted signature.
        tools.codesign = script("codesign", "");
        tools.spctl = script("spctl", "");
        // cp -R gives the copy the target's name only while the target does not exist; into an
        // existing folder it would nest the app one level deeper.
        tools.ditto = script("ditto", "cp -R \"$1\" \"$2\"\n");
        tools.open = script("open", "");
        tools.sh = QStringLiteral("/bin/sh");
        UpdateChecker::setBundleToolsForTesting(&tools);
    }
    ~BundleWorld() {
        UpdateChecker::setBundleToolsForTesting(nullptr);
        UpdateChecker::setExecutablePathForTesting({});
    }
    // A tool that logs its name and arguments, then does `body`.
    QString script(const char* name, const QByteArray& body) {
        // The log line comes before the body, so a tool that refuses is logged too, and the body's
        // last command decides the exit status. Calling this again with the same name replaces the
        // tool.
        const QString path = sandbox.writeFile(QStringLiteral("tools/%1").arg(name),
                                               "#!/bin/sh\necho \"" + QByteArray(name) + " $*\" >> \"" + log.toUtf8() +
                                                   "\"\n" + body);
        QFile::setPermissions(path, kMode0755);
        return path;
    }
    QString installed() const { return QString::fromUtf8(readWholeFile(bundle + "/Contents/MacOS/quorvane-ravoziv")); }
    // Rebuilds the installer's own naming. The process id matches because the installer runs
    // inside this test process.
    QString mountPoint() const {
        return UpdateChecker::tempDir() + QStringLiteral("/quorvane-update-mnt-%1").arg(QCoreApplication::applicationPid());
    }
    // Staging and old bundle sit beside the installed one, so each step of the swap is a rename
    // within one folder.
    QString staging() const { return sandbox.path("Applications/.quorvane-update-new.app"); }
    QString oldBundle() const { return sandbox.path("Applications/.quorvane-update-old.app"); }
    QStringList toolLines() const { return QString::fromUtf8(readWholeFile(log)).split('\n', Qt::SkipEmptyParts); }
    // Whether a relaunch of this world's bundle was started. The relaunch is a detached shell that
    // sleeps before it opens the bundle, and its start returns only once the shell runs: from
    // then on a process names the bundle in its command line (the shell, then the open tool)
    // until the open tool has written its line. So the processes are read first, then the log.
    bool relaunched() const {
        const QByteArray name = bundle.toLocal8Bit();
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool isPid = false;
            pid.toInt(&isPid);
            // A process can end between the listing and this open; the open then fails and the
            // entry is passed over. Without a /proc the list is empty and the log alone answers.
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (isPid && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(name))
                return true;
        }
        for (const QString& line : toolLines())
            if (line.startsWith("open "))
                return true;
        return false;
    }
};

} // namespace

TEST(BundleInstall, SwapsTheBundleKeepsTheOldOneAsideAndRelaunchesLater) {
    BundleWorld world;
    UpdateChecker checker("0.0.1");
    QString error;
    ASSERT_TRUE(checker.installMacBundleFromDmg(world.image, &error, false)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(world.relaunched()) << "no relaunch was asked for";
    EXPECT_EQ(world.installed(), "new build");
    EXPECT_EQ(readWholeFile(world.oldBundle() + "/Contents/MacOS/quorvane-ravoziv"), "old build");
    EXPECT_FALSE(QFileInfo::exists(world.staging()));
    EXPECT_FALSE(QFileInfo::exists(world.mountPoint())) << "detached and removed";
    EXPECT_EQ(QSettings().value("update/prevVersion").toString(), "0.0.1");
    const QStringList lines = world.toolLines();
    // Five lines mean that nothing else ran, an "open" included. Their order matters: signature
    // and assessment are checked on the mounted app before anything is copied beside the installed
    // one.
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("hdiutil attach -nobrowse -readonly -noautoopen -mountpoint "));
    EXPECT_EQ(lines[1], "codesign --verify --deep --strict " + world.mountPoint() + "/Quorvane Ravoziv.app");
    EXPECT_EQ(lines[2], "spctl --assess --type execute " + world.mountPoint() + "/Quorvane Ravoziv.app");
    EXPECT_EQ(lines[3], "ditto " + world.mountPoint() + "/Quorvane Ravoziv.app " + world.staging());
    EXPECT_EQ(lines[4], "hdiutil detach " + world.mountPoint() + " -force");

    // The next start removes the replaced bundle; a bundle update keeps no rollback.
    UpdateChecker::cleanupAfterUpdate();
    // Also clears the way for the second install below, which moves the current bundle to this
    // same name.
    EXPECT_FALSE(QFileInfo::exists(world.oldBundle()));
    EXPECT_FALSE(UpdateChecker::rollbackAvailable());

    // With relaunch, the new bundle is opened once this process would have quit.
    world.sandbox.writeFile("image/Quorvane Ravoziv.app/Contents/MacOS/quorvane-ravoziv", "newer build");
    ASSERT_TRUE(checker.installMacBundleFromDmg(world.image, &error, true)) << error.toStdString();
    EXPECT_EQ(world.installed(), "newer build");
    // The waiting relaunch is a detached process: on a loaded machine it shows under its own
    // command line a moment after the install returns (until its exec it reads as this test's).
    EXPECT_TRUE(QTest::qWaitFor([&] { return world.relaunched(); }, 20000)) << "a relaunch is under way";
    // The shell sleeps first, so the "open" line comes well after the install has returned and
    // logged its detach.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.toolLines().last().startsWith("open "); }, 20000));
    EXPECT_EQ(world.toolLines().last(), "open -n " + world.bundle);
}

TEST(BundleInstall, FailuresNameTheirStepAndLeaveTheRunningBundle) {
    struct Case {
        const char* name;
        // Runs on a finished world just before the install, so a case changes only the one thing
        // that is to fail.
        std::function<void(BundleWorld&)> arrange;
        std::function<QString(const BundleWorld&)> error;
        bool expectOldAside = false;
    };
    // The complaint case prints 300 zeros, turns them into 300 x and expects 200 of them after
    // "codesign: ", so the text is cut and the tool's name is not counted. A tool that cannot
    // start is named by its file name, without the folder. With the empty ditto there is no staged
    // app: the running bundle has already been moved aside when the second rename fails, and it
    // has to be moved back.
    const Case cases[] = {
        {"no app in the image", [](BundleWorld& w) { QDir(w.image + "/Quorvane Ravoziv.app").removeRecursively(); },
         [](const BundleWorld&) { return QStringLiteral("no app inside the disk image"); }},
        {"a tool that cannot start",
         [](BundleWorld& w) { w.tools.hdiutil = w.sandbox.path("tools/no-such-hdiutil"); },
         [](const BundleWorld&) { return QStringLiteral("no-such-hdiutil timed out"); }},
        {"a refused signature with a long complaint",
         [](BundleWorld& w) { w.tools.codesign = w.script("codesign", "printf '%0300d' 0 | tr 0 x >&2\nexit 1\n"); },
         [](const BundleWorld&) { return QStringLiteral("codesign: ") + QString(200, 'x'); }},
        {"a refused assessment",
         [](BundleWorld& w) { w.tools.spctl = w.script("spctl", "echo 'rejected' >&2\nexit 3\n"); },
         [](const BundleWorld&) { return QStringLiteral("spctl: rejected"); }},
        {"a copy that leaves nothing: the second rename fails",
         [](BundleWorld& w) { w.tools.ditto = w.script("ditto", ""); },
         [](const BundleWorld&) { return QStringLiteral("couldn't move the new app into place"); }},
        {"not inside a bundle",
         [](BundleWorld& w) { UpdateChecker::setExecutablePathForTesting(w.sandbox.path("bin/quorvane-ravoziv")); },
         [](const BundleWorld&) { return QStringLiteral("not running from an app bundle"); }},
    };
    for (const Case& c : cases) {
        // A new world for each case, since a case damages its image, tools or path. Its destructor
        // puts the static overrides back before the next one is built.
        BundleWorld world;
        c.arrange(world);
        UpdateChecker checker("0.0.1");
        QString error;
        // Relaunch is asked for, so that its absence at the end of the loop says something.
        EXPECT_FALSE(checker.installMacBundleFromDmg(world.image, &error, true)) << c.name;
        EXPECT_EQ(error, c.error(world)) << c.name;
        EXPECT_EQ(world.installed(), "old build") << c.name;
        EXPECT_FALSE(QFileInfo::exists(world.staging())) << c.name;
        EXPECT_FALSE(QFileInfo::exists(world.oldBundle())) << c.name;
        // Several cases fail after the attach, so a failing install too has to detach the image
        // and remove the folder.
        EXPECT_FALSE(QFileInfo::exists(world.mountPoint())) << c.name;
        EXPECT_FALSE(QSettings().contains("update/prevVersion")) << c.name;
        EXPECT_FALSE(world.relaunched()) << "nothing relaunched: " << c.name;
    }
}
