// The single-instance lock in the user's runtime folder: held, stale and uncreatable locks,
// and the request a later launch sends.
#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "app/SingleInstance.h"

using namespace quorvane;

TEST(SingleInstance, LockAndChannelLiveInTheUsersRuntimeFolderNotTheSharedTemporaryOne) {
    testkit::Sandbox sandbox;
    QDir().mkpath(sandbox.path(QStringLiteral("run")));
    QFile::setPermissions(sandbox.path(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    sandbox.setEnv("XDG_RUNTIME_DIR", sandbox.path(QStringLiteral("run")).toUtf8());
    EXPECT_EQ(SingleInstance::defaultLockPath(), sandbox.path(QStringLiteral("run/quorvane-ravoziv.instance.lock")));
    EXPECT_EQ(SingleInstance::channelPath(), sandbox.path(QStringLiteral("run/quorvane-desktop-activate")));
}

TEST(SingleInstance, HeldLockMakesLaterLaunchesClientsUntilReleased) {
    testkit::Sandbox sandbox;
    {
        SingleInstance first;
        ASSERT_EQ(first.acquire(), SingleInstance::State::Primary);
        SingleInstance second;
        EXPECT_EQ(second.acquire(), SingleInstance::State::AlreadyRunning);
        EXPECT_EQ(second.ownerPid(), QCoreApplication::applicationPid());
    }
    // A clean exit leaves no lock behind.
    EXPECT_FALSE(QFile::exists(SingleInstance::defaultLockPath()));
    SingleInstance next;
    EXPECT_EQ(next.acquire(), SingleInstance::State::Primary);
}

TEST(SingleInstance, StaleLockOfADeadInstanceIsTakenOver) {
    testkit::Sandbox sandbox;
    // The process id of a process that has certainly ended.
    QProcess gone;
    gone.start(QStringLiteral("/bin/true"), {});
    ASSERT_TRUE(gone.waitForFinished(10000));
    const qint64 deadPid = gone.processId() > 0 ? gone.processId() : 999999;
    const QString content = QStringLiteral("%1\nquorvane-ravoziv\n%2\n").arg(deadPid).arg(QSysInfo::machineHostName());
    sandbox.writeFile(QStringLiteral("tmp/quorvane-ravoziv.instance.lock"), content.toUtf8());

    SingleInstance instance;
    EXPECT_EQ(instance.acquire(), SingleInstance::State::Primary);
    EXPECT_EQ(instance.ownerPid(), QCoreApplication::applicationPid());
}

TEST(SingleInstance, UncreatableLockStartsWithoutProtection) {
    testkit::Sandbox sandbox;
    // A folder that does not exist stands for a runtime folder the lock cannot be written to.
    {
        SingleInstance instance(sandbox.path(QStringLiteral("missing/folder/quorvane-ravoziv.instance.lock")));
        EXPECT_EQ(instance.acquire(), SingleInstance::State::Unprotected);
    }
    // No runtime folder at all.
    SingleInstance nowhere{QString()};
    EXPECT_EQ(nowhere.acquire(), SingleInstance::State::Unprotected);
}

// A launch from another session (its own runtime folder, or none) on the files a running
// instance writes: the runtime locks do not meet, the files' lock does, and the launch holds
// nothing afterwards, not even its own runtime folder's lock.
TEST(SingleInstance, ALaunchOfAnotherSessionFindsTheFilesHeld) {
    testkit::Sandbox sandbox;
    SingleInstance running;
    ASSERT_EQ(running.acquire(), SingleInstance::State::Primary);
    const QString otherRuntime = sandbox.path(QStringLiteral("other-session/quorvane-ravoziv.instance.lock"));
    QDir().mkpath(QFileInfo(otherRuntime).absolutePath());
    for (const QString& runtime : {otherRuntime, QString()}) {
        SingleInstance launch(runtime);
        EXPECT_EQ(launch.acquire(), SingleInstance::State::FilesInUse) << runtime.toStdString();
        EXPECT_EQ(launch.ownerPid(), QCoreApplication::applicationPid());
        EXPECT_FALSE(QFile::exists(otherRuntime)) << "the refused launch kept its runtime lock";
    }
    // Another profile's files are not these: its terminal starts beside this one.
    SingleInstance otherProfile(otherRuntime, sandbox.path(QStringLiteral("other-profile/quorvane-ravoziv.instance.lock")));
    EXPECT_EQ(otherProfile.acquire(), SingleInstance::State::Primary);
}

TEST(SingleInstance, RequestOfALaterLaunch) {
    const QString exe = QStringLiteral("quorvane-ravoziv");
    const std::pair<QStringList, QByteArray> cases[] = {
        {{exe}, "activate\n"},
        {{exe, QStringLiteral("--panel=journal"), QStringLiteral("--panel=dom")}, "panel:journal\n"},
        {{exe, QStringLiteral("--panel=")}, "panel:\n"},
        {{exe, QStringLiteral("--PANEL=dom")}, "activate\n"},
        {{exe, QStringLiteral("--panel=Ström")}, QByteArray("panel:Str\xc3\xb6m\n")},
    };
    for (const auto& [args, message] : cases)
        EXPECT_EQ(SingleInstance::activationMessageFor(args), message) << args.join(u' ').toStdString();
}

TEST(SingleInstance, NobodyListeningMeansNothingIsSent) {
    testkit::Sandbox sandbox;
    EXPECT_FALSE(SingleInstance::sendToRunningInstance("activate\n"));
}
