// Signals a child process a test started, and only it.
#pragma once

#include <QProcess>

#include <csignal>
#include <sys/types.h>

namespace quorvane::testkit {

// QProcess::processId() reads 0 once the child has ended and been reaped, and kill(0, …)
// signals the caller's whole process group: the test, the test runner and every test it runs at
// once. A child that ended before the test meant to end it is reported as not signalled.
inline bool signalChild(const QProcess& child, int signal) {
    const qint64 pid = child.processId();
    return pid > 0 && ::kill(pid_t(pid), signal) == 0;
}

} // namespace quorvane::testkit
