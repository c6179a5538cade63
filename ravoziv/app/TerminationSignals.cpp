// The handler only writes the signal's number into a pipe; everything else happens on the
// watcher thread (which logs and enforces the bound) and on the GUI thread (the quit road).
#include "app/TerminationSignals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "core/Logging.h"

namespace quorvane {

namespace {

int g_tsPipe[2] = {-1, -1};
std::atomic<bool> g_tsRequested{false};

const char* tsName(int sig) { return sig == SIGHUP ? "SIGHUP" : sig == SIGTERM ? "SIGTERM" : "signal"; }

void tsHandler(int sig) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_tsPipe[1], &byte, 1);
    errno = saved;
}

// Reads one signal number; -1 when the wait ran out (or the pipe failed).
int tsWait(int timeoutMs) {
    pollfd p{g_tsPipe[0], POLLIN, 0};
    for (;;) {
        const int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return -1;
        unsigned char byte = 0;
        const ssize_t n = ::read(g_tsPipe[0], &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        return n == 1 ? int(byte) : -1;
    }
}

void tsWatch(int graceMs) {
    const int sig = tsWait(-1);
    if (sig < 0)
        return;
    g_tsRequested.store(true);
    logFormatted(LogLevel::Warn, "App: {} received — quitting through the normal quit path (at most {} ms)",
                 tsName(sig), graceMs);
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app,
            [] {
                // Before the event loop runs a quit would be lost; the entry asks again then.
                if (QThread::currentThread()->loopLevel() > 0)
                    quitThroughWindows();
            },
            Qt::QueuedConnection);
    const int again = tsWait(graceMs);
    if (again >= 0)
        logFormatted(LogLevel::Warn, "App: second {} — ending now", tsName(again));
    else
        logFormatted(LogLevel::Warn, "App: the quit did not finish within {} ms of {} — ending now", graceMs,
                     tsName(sig));
    shutdownLogging();
    ::_exit(128 + (again >= 0 ? again : sig));
}

} // namespace

void quitThroughWindows() {
    // The main window first: its close saves the desk while the floating windows still show.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("QMainWindow"))
            w->close();
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

bool terminationRequested() { return g_tsRequested.load(); }

void installTerminationSignals(int graceMs) {
    static std::atomic<bool> installed{false};
    if (installed.exchange(true))
        return;
    if (::pipe2(g_tsPipe, O_CLOEXEC) != 0) {
        logFormatted(LogLevel::Warn, "App: no pipe for the termination signals; SIGTERM ends the process at once");
        return;
    }
    // The watcher outlives the event loop (the quit it started must be bounded) and is never
    // joined: it ends with the process.
    std::thread(tsWatch, graceMs).detach();
    struct sigaction action {};
    action.sa_handler = tsHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

} // namespace quorvane
