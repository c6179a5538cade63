// What a running terminal holds once its first frame is painted: no library of a feature nobody
// used yet (the clip writer's FFmpeg and the hundred libraries it pulls in), and one network
// thread for all the service requests of the window's thread, not one per panel or feed.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include "Sandbox.h"
#include "TerminalProcess.h"

using namespace quorvane::apptest;

namespace {

// The names of the threads of a process (as the kernel keeps them: 15 characters at most).
QStringList threadNames(qint64 pid) {
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            names.append(QString::fromUtf8(comm.readAll().trimmed()));
    }
    return names;
}

QByteArray memoryMap(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

} // namespace

TEST(LeanStart, APaintedStartMapsNoClipLibraryAndSharesOneNetworkThread) {
    quorvane::testkit::Sandbox sandbox;
    QProcess terminal;
    // Ended by the test once it has looked; the limit only bounds a start that hangs.
    startTerminal(terminal, terminalEnvironment("offscreen", {{"QUORVANE_QUIT_AFTER_MS", QStringLiteral("60000")}}));
    ASSERT_TRUE(terminal.waitForStarted(kTerminalDeadlineMs));
    ASSERT_TRUE(waitForTerminalLog("Startup: first frame painted")) << terminalLog().right(3000).constData();
    // By the first frame the panels, the bar feed, the index marquee and the voice syncs have
    // all sent their first requests (to a closed port, so each was refused at once).
    ASSERT_TRUE(waitForTerminalLog("manifest unavailable")) << terminalLog().right(3000).constData();
    const qint64 pid = terminal.processId();
    const QStringList threads = threadNames(pid);
    const QByteArray maps = memoryMap(pid);
    terminal.terminate();
    const ProcessResult ended = finishTerminal(terminal);
    EXPECT_EQ(ended.exitCode, 0) << terminalLog().right(2000).constData();

    ASSERT_FALSE(threads.isEmpty());
    EXPECT_EQ(threads.count(QStringLiteral("QNetworkAccessM")), 1) << threads.join(u',').toStdString();
    for (const char* library : {"libavcodec.so", "libavformat.so", "libswscale.so", "libx264.so"})
        EXPECT_FALSE(maps.contains(library)) << library << " is mapped before any clip was written";
}

// The first-launch welcome (the tour's offer and the mark that this profile has launched) runs
// over the first painted frame instead of holding it back, and still comes on its own.
TEST(LeanStart, TheFirstLaunchWelcomeComesOverTheFirstPaintedFrame) {
    quorvane::testkit::Sandbox sandbox;
    QProcess terminal;
    startTerminal(terminal, terminalEnvironment("offscreen", {{"QUORVANE_QUIT_AFTER_MS", QStringLiteral("60000")},
                                                              {"QUORVANE_LOG_LEVEL", QStringLiteral("debug")}}));
    ASSERT_TRUE(terminal.waitForStarted(kTerminalDeadlineMs));
    ASSERT_TRUE(waitForTerminalLog("Startup step: entry.firstLaunchGreeting")) << terminalLog().right(3000).constData();
    const QByteArray log = terminalLog();
    terminal.terminate();
    EXPECT_EQ(finishTerminal(terminal).exitCode, 0) << terminalLog().right(2000).constData();
    const qsizetype frame = log.indexOf("Startup: first frame painted");
    ASSERT_GE(frame, 0);
    EXPECT_LT(frame, log.indexOf("Startup step: entry.firstLaunchGreeting")) << "the frame did not wait for it";
    const QSettings conf(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Quorvane Trading/Quorvane Ravoziv.conf"),
                         QSettings::IniFormat);
    EXPECT_TRUE(conf.value(QStringLiteral("prefs/has_launched_before")).toBool());
}

// The heap keeps freed pages a moment while the desk is built, so the start's bursts reuse them
// instead of faulting them in again; once the first frame is painted the terminal reads the
// heap's delay back, and it is 0: from then on a freed page goes back to the system at once, as
// an idle desk needs.
TEST(LeanStart, TheHeapGivesFreedPagesBackAtOnceOnceTheFirstFrameIsPainted) {
    if (qEnvironmentVariableIsSet("MIMALLOC_DECOMMIT_DELAY") || qEnvironmentVariableIsSet("MIMALLOC_RESET_DELAY"))
        GTEST_SKIP() << "the environment sets the heap's delay";
    quorvane::testkit::Sandbox sandbox;
    QProcess terminal;
    startTerminal(terminal, terminalEnvironment("offscreen", {{"QUORVANE_QUIT_AFTER_MS", QStringLiteral("60000")}}));
    ASSERT_TRUE(terminal.waitForStarted(kTerminalDeadlineMs));
    ASSERT_TRUE(waitForTerminalLog("Startup: heap settled")) << terminalLog().right(3000).constData();
    const QByteArray log = terminalLog();
    terminal.terminate();
    EXPECT_EQ(finishTerminal(terminal).exitCode, 0) << terminalLog().right(2000).constData();
    const qsizetype frame = log.indexOf("Startup: first frame painted");
    ASSERT_GE(frame, 0);
    EXPECT_LT(frame, log.indexOf("Startup: heap settled")) << "settled before the start was painted";
    EXPECT_TRUE(log.contains("Startup: heap settled, freed pages go back after 0 ms")) << log.right(3000).constData();
}
