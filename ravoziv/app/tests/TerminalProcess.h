// Runs the terminal executable as a child process inside the caller's sandbox (HOME, XDG
// folders and TMPDIR come from the test's environment), with the stream and service
// addresses pointed at a loopback port nobody listens on.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include <csignal>
#include <initializer_list>
#include <utility>

#include "ChildSignal.h"
#include "Deadlines.h"
#include "OffscreenScreens.h"

namespace quorvane::apptest {

// How long a test gives the terminal to start, run its course or quit; a terminal that truly
// hangs is ended there and its test fails with what it printed.
inline constexpr int kTerminalDeadlineMs = testkit::kMustHappenMs;

struct ProcessResult {
    int exitCode = -1; // -1 not started or timed out, -2 crashed
    QByteArray standardError;
};

inline QProcessEnvironment terminalEnvironment(const char* platform,
                                               std::initializer_list<std::pair<const char*, QString>> extra = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), testkit::offscreenPlatformFor(QString::fromLatin1(platform)));
    env.insert(QStringLiteral("QUORVANE_WS_URL"), QStringLiteral("ws://127.0.0.1:9"));
    env.insert(QStringLiteral("QUORVANE_BACKEND_URL"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
    for (const auto& [name, value] : extra)
        env.insert(QString::fromLatin1(name), value);
    return env;
}

inline void startTerminal(QProcess& proc, const QProcessEnvironment& env, const QStringList& args = {}) {
    proc.setProcessEnvironment(env);
    proc.start(QStringLiteral(QUORVANE_EXE_PATH), args);
}

inline ProcessResult finishTerminal(QProcess& proc, int timeoutMs = kTerminalDeadlineMs) {
    ProcessResult result;
    if (!proc.waitForStarted(kTerminalDeadlineMs))
        return result;
    if (!proc.waitForFinished(timeoutMs)) {
        proc.kill();
        proc.waitForFinished(5000);
        return result;
    }
    result.standardError = proc.readAllStandardError();
    result.exitCode = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -2;
    return result;
}

inline ProcessResult runTerminal(const QProcessEnvironment& env, const QStringList& args = {},
                                 int timeoutMs = kTerminalDeadlineMs) {
    QProcess proc;
    startTerminal(proc, env, args);
    return finishTerminal(proc, timeoutMs);
}

// The terminal is not in test mode: its log lives in the sandbox's XDG data home.
inline QString terminalLogPath() {
    return qEnvironmentVariable("XDG_DATA_HOME") +
           QStringLiteral("/Quorvane Trading/Quorvane Ravoziv/logs/ravoziv.log");
}

inline QByteArray terminalLog() {
    QFile f(terminalLogPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Waits until the terminal's log holds `text` at least `count` times; false when the wait ran out.
inline bool waitForTerminalLog(const char* text, int count = 1, int timeoutMs = kTerminalDeadlineMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (terminalLog().count(text) >= count)
            return true;
        QThread::msleep(50);
    }
    return false;
}

// What the terminal logs once what its restore left for the event loop (the start-up kicks,
// the risk lock-out, the sliver sweep) has run: a start has come to rest on its desk.
inline constexpr char kRestoreSettledLine[] = "Startup: the restore's deferred steps are done";

// Asks the terminal started with terminalEnvironment() to quit as a deploy does: "quit" on its
// activation channel, which lives in the runtime folder that environment gives it.
inline bool askTerminalToQuit() {
    QLocalSocket socket;
    socket.connectToServer(QDir::tempPath() + QStringLiteral("/quorvane-desktop-activate"));
    if (!socket.waitForConnected(kTerminalDeadlineMs))
        return false;
    socket.write("quit\n");
    const bool sent = socket.waitForBytesWritten(kTerminalDeadlineMs);
    socket.disconnectFromServer();
    return sent;
}

using LogLines = std::initializer_list<const char*>;

// How often the log holds each of `lines` now.
inline QList<qsizetype> logCounts(LogLines lines) {
    const QByteArray log = terminalLog();
    QList<qsizetype> counts;
    for (const char* line : lines)
        counts.append(log.count(line));
    return counts;
}

// How a test ends a terminal that came to rest: as a logout of the machine does (SIGTERM, the
// normal quit path), or as a deploy does ("quit" on the activation channel, a socket in the
// runtime folder, so a folder path too long for a socket name leaves it unreachable).
enum class QuitBy { Logout, Channel };

inline bool endTerminal(QProcess& proc, QuitBy how) {
    if (how == QuitBy::Channel)
        return askTerminalToQuit();
    return testkit::signalChild(proc, SIGTERM);
}

// Waits until the log of the started `proc` holds each of `lines` more often than `before`,
// then ends it and waits for the end. A start that ends on its own first is waited for no
// longer; one that never logs them runs into the deadline and is killed (exit code -2).
inline ProcessResult quitOnceLogged(QProcess& proc, LogLines lines, const QList<qsizetype>& before,
                                    QuitBy how = QuitBy::Logout) {
    if (!proc.waitForStarted(kTerminalDeadlineMs))
        return {};
    const auto allLogged = [&] {
        const QList<qsizetype> now = logCounts(lines);
        for (qsizetype i = 0; i < now.size(); ++i)
            if (now[i] <= before[i])
                return false;
        return true;
    };
    QDeadlineTimer deadline(kTerminalDeadlineMs);
    bool logged = false;
    while (!deadline.hasExpired() && proc.state() != QProcess::NotRunning && !(logged = allLogged()))
        proc.waitForFinished(50);
    if (proc.state() != QProcess::NotRunning && (!logged || !endTerminal(proc, how)))
        proc.kill();
    return finishTerminal(proc);
}

// Runs the terminal until its log holds each of `lines` once more (by default: the start has
// come to rest), then ends it.
inline ProcessResult runTerminalUntilLogged(const QProcessEnvironment& env, LogLines lines = {kRestoreSettledLine},
                                            QuitBy how = QuitBy::Logout) {
    const QList<qsizetype> before = logCounts(lines);
    QProcess proc;
    startTerminal(proc, env);
    return quitOnceLogged(proc, lines, before, how);
}

// The terminal's own settings file in the sandbox's XDG config home.
inline QString terminalSettingsPath() {
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Quorvane Trading/Quorvane Ravoziv.conf");
}

} // namespace quorvane::apptest
