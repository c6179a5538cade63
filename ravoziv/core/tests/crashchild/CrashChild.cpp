// Crash child for the crash logger tests: logs a few lines, installs the crash logger and
// then fails in the way named by its first argument (a bad memory access among them).
#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <thread>

#include "core/CrashLogger.h"
#include "core/CrashTrace.h"
#include "core/Logging.h"

using namespace quorvane;

namespace {

[[noreturn]] __attribute__((noinline)) void throwStd() {
    throw std::runtime_error("failed for user " + qEnvironmentVariable("USER").toStdString() + "\nsecond line");
}
[[noreturn]] __attribute__((noinline)) void throwOther() { throw 42; }
void callNoexcept(void (*f)()) noexcept { f(); }
// A plain bad memory access, kept away from the undefined-behaviour checker so that the
// signal, not a checker's abort, ends the process.
__attribute__((noinline, no_sanitize_undefined)) void writeThrough(volatile int* p) { *p = 1; }
// Runs its own stack out, as a library walking a state without end would.
__attribute__((noinline)) int recurse(int depth) {
    volatile char pad[512];
    pad[0] = char(depth);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
    return recurse(depth + 1) + pad[0];
#pragma GCC diagnostic pop
}

} // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane Trading"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane Ravoziv"));
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();

    initLogging();
    logFormatted(LogLevel::Warn, "Child: session for {} password=hunter22", qEnvironmentVariable("USER").toStdString());
    installCrashLogger();
    installCrashLogger();

    if (mode == "throw")
        callNoexcept(throwStd);
    if (mode == "throw-other")
        callNoexcept(throwOther);
    if (mode == "terminate")
        std::terminate();
    if (mode == "segv")
        writeThrough(reinterpret_cast<volatile int*>(static_cast<std::uintptr_t>(argc - argc)));
    if (mode == "library-segv") {
        // Inside a library: Qt reads through the pointer it was given.
        const char* volatile bad = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(16 + argc - argc));
        return int(QByteArray(bad, 64).size());
    }
    if (mode == "overflow")
        return recurse(0);
    if (mode == "thread-segv" || mode == "thread-overflow") {
        std::thread worker([&] {
            if (mode == "thread-segv")
                writeThrough(reinterpret_cast<volatile int*>(static_cast<std::uintptr_t>(argc - argc)));
            else
                recurse(0);
        });
        worker.join();
    }
    if (mode == "fatal")
        qFatal("fatal for %s", "test");
    if (mode == "critical") {
        qWarning("child warning");
        qCritical("child critical");
        const std::string ring = crash::renderLocalRing();
        int count = 0;
        for (size_t at = ring.find("child warning"); at != std::string::npos; at = ring.find("child warning", at + 1))
            ++count;
        std::printf("warning-in-ring=%d\n", count);
        shutdownLogging();
        return 0;
    }
    return 3;
}
