// The terminal logs its start and exit, installs the crash logger and imports a pending platform
// crash report once, with or without a screen; a harness run, told by its switch, leaves the
// reports alone.
#include <QDir>
#include <QSettings>
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "TerminalProcess.h"

using quorvane::testkit::Sandbox;
using namespace quorvane::apptest;

namespace {

const QString kReport = QStringLiteral("Library/Logs/DiagnosticReports/quorvane-ravoziv-2026-09-10-065926.ips");
const QByteArray kReportBody =
    "{\"app_name\":\"quorvane-ravoziv\",\"timestamp\":\"2026-09-10 06:59:26.00 +0200\"}\n"
    "{\"termination\":{\"namespace\":\"SIGNAL\",\"indicator\":\"Segmentation fault: 11\"}}\n";

int runQuitting(bool harness = false) {
    QProcessEnvironment env = terminalEnvironment("offscreen", {{"QUORVANE_QUIT_AFTER_MS", QStringLiteral("200")}});
    if (harness)
        env.insert(QStringLiteral("QUORVANE_NO_LIVE_REFRESH"), QStringLiteral("1"));
    return runTerminal(env).exitCode;
}

} // namespace

TEST(StartupLogging, LogsStartAndExitAndImportsCrashReportsOnce) {
    Sandbox sandbox;
    sandbox.writeFile(kReport, kReportBody);
    const QString logs = QFileInfo(terminalLogPath()).absolutePath();

    // Without a screen, as a trader's start: the report is the trader's.
    ASSERT_EQ(runQuitting(), 0);
    const QByteArray log = terminalLog();
    const char* inOrder[] = {"logging initialized; file=",
                             "Quorvane Ravoziv starting up",
                             "crash logger installed (Qt msg routing; in-process capture, dump store=",
                             "imported macOS crash report quorvane-ravoziv-2026-09-10-065926.ips -> ",
                             "fonts registered: ",
                             "video splash process started: ",
                             "engine attached: version=",
                             "clean boot: dirty-boot sentinel cleared",
                             "Quorvane Ravoziv exiting rc=0",
                             "logging shutting down"};
    qsizetype at = 0;
    for (const char* text : inOrder) {
        const qsizetype found = log.indexOf(text, at);
        ASSERT_GE(found, 0) << "missing or out of order: " << text << "\n" << log.constData();
        at = found;
    }
    // A face the build left out (its font package missing) is no failure: only the faces built
    // in are registered, and each of those takes.
    EXPECT_FALSE(log.contains("font register failed")) << log.constData();
    const QByteArray crash = Sandbox::readFile(logs + QStringLiteral("/crash-2026-09-10T06-59-26.log"));
    EXPECT_TRUE(crash.contains("reason: SIGNAL: Segmentation fault: 11\n")) << crash.constData();

    // The next launch remembers the report and writes nothing new.
    QFile::remove(logs + QStringLiteral("/crash-2026-09-10T06-59-26.log"));
    ASSERT_EQ(runQuitting(), 0);
    EXPECT_TRUE(QDir(logs).entryList({QStringLiteral("crash-*.log")}, QDir::Files).isEmpty());
    EXPECT_EQ(terminalLog().count("imported macOS crash report"), 1);
}

TEST(StartupLogging, AHarnessRunLeavesPlatformReportsAlone) {
    Sandbox sandbox;
    sandbox.writeFile(kReport, kReportBody);
    ASSERT_EQ(runQuitting(true), 0);
    const QByteArray log = terminalLog();
    EXPECT_TRUE(log.contains("Quorvane Ravoziv exiting rc=0")) << log.constData();
    EXPECT_FALSE(log.contains("imported macOS crash report")) << log.constData();
    // The rest of the start is any start's: the crash-loop guard and the splash child.
    EXPECT_TRUE(log.contains("clean boot: dirty-boot sentinel cleared")) << log.constData();
    EXPECT_TRUE(log.contains("video splash process started: true")) << log.constData();
    const QSettings settings(terminalSettingsPath(), QSettings::IniFormat);
    EXPECT_FALSE(settings.value(QStringLiteral("boot/in_progress")).toBool());
}
