// The executable starts headless with its main window and quits on its own with exit code 0,
// also when no stream gateway answers.
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include "Sandbox.h"

TEST(ProcessStart, StartsHeadlessAndQuitsCleanly) {
    quorvane::testkit::Sandbox sandbox;
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUORVANE_QUIT_AFTER_MS"), QStringLiteral("300"));
    // A loopback port nobody listens on: the stream client is refused and retries quietly.
    env.insert(QStringLiteral("QUORVANE_WS_URL"), QStringLiteral("ws://127.0.0.1:9"));
    env.insert(QStringLiteral("QUORVANE_BACKEND_URL"), QStringLiteral("http://127.0.0.1:9"));
    proc.setProcessEnvironment(env);
    proc.start(QStringLiteral(QUORVANE_EXE_PATH), {});
    ASSERT_TRUE(proc.waitForStarted(10000));
    ASSERT_TRUE(proc.waitForFinished(30000)) << "terminal did not quit";
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().constData();
}
