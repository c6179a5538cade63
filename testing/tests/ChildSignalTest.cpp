#include "ChildSignal.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <csignal>

using quorvane::testkit::signalChild;

// A child that ended on its own, or never started, is not signalled: the signal would otherwise
// go to the test's whole process group (signal 0 only asks whether it could be sent).
TEST(ChildSignal, OnlyAChildThatStillRunsIsSignalled) {
    QProcess never;
    EXPECT_FALSE(signalChild(never, 0));

    QProcess ended;
    ended.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")});
    ASSERT_TRUE(ended.waitForFinished(30000));
    EXPECT_FALSE(signalChild(ended, 0));

    QProcess running;
    running.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 60")});
    ASSERT_TRUE(running.waitForStarted(30000));
    EXPECT_TRUE(signalChild(running, SIGKILL));
    ASSERT_TRUE(running.waitForFinished(30000));
    EXPECT_EQ(running.exitStatus(), QProcess::CrashExit);
}
