// The terminal logs its start and exit, installs the crash logger and imports a pending
// platform crash report once.
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include "Sandbox.h"

using quorvane::testkit::Sandbox;

namespace {

int runTerminal() {
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUORVANE_QUIT_AFTER_MS"), QStringLiteral("200"));
    env.insert(QStringLiteral("QUORVANE_WS_URL"), QStringLiteral("ws://127.0.0.1:9"));
    env.insert(QStringLiteral("QUORVANE_BACKEND_URL"), QStringLiteral("http://127.0.0.1:9"));
    proc.setProcessEnvironment(env);
    proc.start(QStringLiteral(QUORVANE_EXE_PATH), {});
    if (!proc.waitForStarted(10000) || !proc.waitForFinished(30000))
        return -1;
    return proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -2;
}

} // namespace

TEST(StartupLogging, LogsStartAndExitAndImportsCrashReportsOnce) {
    Sandbox sandbox;
    sandbox.writeFile(QStringLiteral("Library/Logs/DiagnosticReports/quorvane-ravoziv-2026-09-10-065926.ips"),
                      "{\"app_name\":\"quorvane-ravoziv\",\"timestamp\":\"2026-09-10 06:59:26.00 +0200\"}\n"
                      "{\"termination\":{\"namespace\":\"SIGNAL\",\"indicator\":\"Segmentation fault: 11\"}}\n");
    // The terminal itself is not in test mode: its data goes to the sandbox's XDG data home.
    const QString logs = sandbox.path(QStringLiteral("data/Quorvane Trading/Quorvane Ravoziv/logs"));

    ASSERT_EQ(runTerminal(), 0);
    const QByteArray log = Sandbox::readFile(logs + QStringLiteral("/ravoziv.log"));
    const char* inOrder[] = {"logging initialized; file=", "App: quorvane-ravoziv ",
                             "crash logger installed (Qt msg routing; in-process capture, dump store=",
                             "imported macOS crash report quorvane-ravoziv-2026-09-10-065926.ips -> ",
                             "App: event loop ended; exit code 0", "logging shutting down"};
    qsizetype at = 0;
    for (const char* text : inOrder) {
        const qsizetype found = log.indexOf(text, at);
        ASSERT_GE(found, 0) << "missing or out of order: " << text << "\n" << log.constData();
        at = found;
    }
    const QByteArray crash = Sandbox::readFile(logs + QStringLiteral("/crash-2026-09-10T06-59-26.log"));
    EXPECT_TRUE(crash.contains("reason: SIGNAL: Segmentation fault: 11\n")) << crash.constData();

    // The next launch remembers the report and writes nothing new.
    QFile::remove(logs + QStringLiteral("/crash-2026-09-10T06-59-26.log"));
    ASSERT_EQ(runTerminal(), 0);
    EXPECT_TRUE(QDir(logs).entryList({QStringLiteral("crash-*.log")}, QDir::Files).isEmpty());
    EXPECT_EQ(Sandbox::readFile(logs + QStringLiteral("/ravoziv.log")).count("imported macOS crash report"), 1);
}
