// The terminal logs its start and exit, installs the crash logger, imports a pending platform
// crash report once on an interactive platform, and leaves the reports alone under offscreen.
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

int runQuitting(const char* platform) {
    return runTerminal(terminalEnvironment(platform, {{"QUORVANE_QUIT_AFTER_MS", QStringLiteral("200")}})).exitCode;
}

} // namespace

TEST(StartupLogging, LogsStartAndExitAndImportsCrashReportsOnce) {
    Sandbox sandbox;
    sandbox.writeFile(kReport, kReportBody);
    const QString logs = QFileInfo(terminalLogPath()).absolutePath();

    // "minimal" is an interactive platform as far as the start is concerned.
    ASSERT_EQ(runQuitting("minimal"), 0);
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
    const QByteArray crash = Sandbox::readFile(logs + QStringLiteral("/crash-2026-09-10T06-59-26.log"));
    EXPECT_TRUE(crash.contains("reason: SIGNAL: Segmentation fault: 11\n")) << crash.constData();

    // The next launch remembers the report and writes nothing new.
    QFile::remove(logs + QStringLiteral("/crash-2026-09-10T06-59-26.log"));
    ASSERT_EQ(runQuitting("minimal"), 0);
    EXPECT_TRUE(QDir(logs).entryList({QStringLiteral("crash-*.log")}, QDir::Files).isEmpty());
    EXPECT_EQ(terminalLog().count("imported macOS crash report"), 1);
}

TEST(StartupLogging, OffscreenRunLeavesPlatformReportsAlone) {
    Sandbox sandbox;
    sandbox.writeFile(kReport, kReportBody);
    ASSERT_EQ(runQuitting("offscreen"), 0);
    const QByteArray log = terminalLog();
    EXPECT_TRUE(log.contains("Quorvane Ravoziv exiting rc=0")) << log.constData();
    EXPECT_FALSE(log.contains("imported macOS crash report")) << log.constData();
    // Nothing of the single-instance logic or the crash-loop guard under offscreen.
    EXPECT_FALSE(log.contains("clean boot")) << log.constData();
    EXPECT_FALSE(QFile::exists(QDir::tempPath() + QStringLiteral("/quorvane-ravoziv.instance.lock")));
    EXPECT_TRUE(log.contains("video splash process started: true")) << log.constData();
    const QSettings settings(terminalSettingsPath(), QSettings::IniFormat);
    EXPECT_FALSE(settings.contains(QStringLiteral("boot/in_progress")));
    EXPECT_FALSE(settings.contains(QStringLiteral("boot/lastPhase")));
}
