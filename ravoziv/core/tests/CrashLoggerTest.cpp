// Crash files written by a real child process that throws, terminates, hits a Qt fatal
// message or emits a Qt critical message.
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <future>
#include <thread>
#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZ_LEAK_CHECKED 1
#endif
#endif
#if !defined(QZ_LEAK_CHECKED) && defined(__SANITIZE_ADDRESS__)
#define QZ_LEAK_CHECKED 1
#endif
#if defined(QZ_LEAK_CHECKED)
#include <sanitizer/lsan_interface.h>
#else
#define QZ_LEAK_CHECKED 0
#endif

#include "Sandbox.h"
#include "core/CrashLogger.h"
#include "core/ThreadSignalStack.h"
#include "core/CrashReportImport.h"
#include "core/Logging.h"

using quorvane::testkit::Sandbox;

namespace {

constexpr const char* kLogin = "qlmuser";

struct ChildRun {
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = -1;
    QByteArray stdOut;
    QByteArray crashFile;
    int crashFiles = 0;
    QByteArray logFile;
};

// Runs the crash child in a sandbox whose home folder is named after the login, so every
// path the child logs carries the login name; `harness` sets the harness run's own switch.
ChildRun runChild(Sandbox& sandbox, const char* mode, const QString& qpa = QStringLiteral("offscreen"),
                  bool harness = false) {
    sandbox.setEnv("HOME", sandbox.path(QStringLiteral("home/%1").arg(QLatin1String(kLogin))).toUtf8());
    sandbox.setEnv("USER", kLogin);
    QDir().mkpath(qEnvironmentVariable("HOME"));
    const QString logs = quorvane::crashLogDir();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), qpa);
    env.remove(QStringLiteral("QUORVANE_NO_LIVE_REFRESH"));
    if (harness)
        env.insert(QStringLiteral("QUORVANE_NO_LIVE_REFRESH"), QStringLiteral("1"));
    env.remove(QStringLiteral("QUORVANE_LOG_LEVEL"));
    QProcess proc;
    proc.setProcessEnvironment(env);
    proc.start(QStringLiteral(QUORVANE_CRASH_CHILD_PATH), {QString::fromLatin1(mode)});
    ChildRun run;
    if (!proc.waitForStarted(10000) || !proc.waitForFinished(60000))
        return run;
    run.status = proc.exitStatus();
    run.exitCode = proc.exitCode();
    run.stdOut = proc.readAllStandardOutput();
    const QStringList crashes = QDir(logs).entryList({QStringLiteral("crash-*.log")}, QDir::Files);
    run.crashFiles = crashes.size();
    if (!crashes.isEmpty())
        run.crashFile = Sandbox::readFile(logs + QLatin1Char('/') + crashes.first());
    run.logFile = Sandbox::readFile(logs + QStringLiteral("/ravoziv.log"));
    return run;
}

QList<QByteArray> lines(const QByteArray& text) { return text.split('\n'); }

} // namespace

struct FatalCase {
    const char* mode;
    const char* reasonLine; // exact, or prefix when `prefixOnly`
    bool prefixOnly;
};

void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.mode; }

class CrashLoggerFatal : public ::testing::TestWithParam<FatalCase> {};

TEST_P(CrashLoggerFatal, WritesHeaderAndRedactedRingThenEndsTheProcess) {
    const FatalCase& c = GetParam();
    Sandbox sandbox;
    const ChildRun run = runChild(sandbox, c.mode, QStringLiteral("offscreen"), true);
    EXPECT_EQ(run.status, QProcess::CrashExit) << "the process must end by abort";
    ASSERT_EQ(run.crashFiles, 1);
    const QList<QByteArray> l = lines(run.crashFile);
    ASSERT_GE(l.size(), 8);
    EXPECT_EQ(l[0], "Quorvane Ravoziv crash report");
    EXPECT_TRUE(l[1].startsWith("timestamp: ")) << l[1].constData();
    EXPECT_EQ(l[1].size(), int(sizeof("timestamp: 2026-01-01T00:00:00") - 1));
    EXPECT_EQ(l[2], QByteArray("app version: ") + QUORVANE_APP_VERSION);
    if (c.prefixOnly)
        EXPECT_TRUE(l[3].startsWith(c.reasonLine)) << l[3].constData();
    else
        EXPECT_EQ(l[3], c.reasonLine);
    EXPECT_EQ(l[4], "harness: offscreen/qa (not uploaded)");
    EXPECT_EQ(l[5], QByteArray(40, '-'));
    EXPECT_TRUE(l[6].startsWith("log ring (")) << l[6].constData();
    EXPECT_TRUE(l[6].endsWith(" lost to torn writes):"));

    // The ring holds the redacted log lines, and nothing anywhere names the login.
    EXPECT_TRUE(run.crashFile.contains("crash logger installed (Qt msg routing"));
    EXPECT_TRUE(run.crashFile.contains("password=<redacted:8>"));
    EXPECT_FALSE(run.crashFile.contains("hunter22"));
    EXPECT_FALSE(run.crashFile.toLower().contains(kLogin)) << run.crashFile.constData();
    EXPECT_TRUE(run.crashFile.contains("/home/<user>/")) << run.crashFile.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CrashLoggerFatal,
    ::testing::Values(FatalCase{"throw", "reason: uncaught std::exception: failed for user <user> second line", false},
                      FatalCase{"throw-other", "reason: uncaught non-std exception", false},
                      FatalCase{"terminate", "reason: std::terminate", false},
                      FatalCase{"fatal", "reason: qFatal: [Qt][", true}),
    [](const auto& info) {
        std::string n = info.param.mode;
        for (char& ch : n)
            if (ch == '-')
                ch = '_';
        return n;
    });

TEST(CrashLogger, QtFatalReasonCarriesTheMessage) {
    Sandbox sandbox;
    const ChildRun run = runChild(sandbox, "fatal");
    EXPECT_TRUE(lines(run.crashFile).value(3).contains("fatal for test"));
    // The fatal text is in the ring too (stored directly and through the log).
    EXPECT_TRUE(run.crashFile.mid(run.crashFile.indexOf("log ring")).contains("fatal for test"));
}

TEST(CrashLogger, CriticalWritesHeaderOnlyAndTheProcessContinues) {
    Sandbox sandbox;
    const ChildRun run = runChild(sandbox, "critical");
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.crashFiles, 1);
    const QList<QByteArray> l = lines(run.crashFile);
    ASSERT_EQ(l.size(), 6) << run.crashFile.constData(); // 5 lines and the final line feed
    EXPECT_TRUE(l[3].startsWith("reason: qCritical: [Qt][")) << l[3].constData();
    EXPECT_TRUE(l[3].endsWith("child critical"));
    EXPECT_EQ(l[4], QByteArray(40, '-'));
    EXPECT_FALSE(run.crashFile.contains("log ring"));

    // Installed twice, announced once; the warning is written once and traced twice.
    EXPECT_EQ(run.logFile.count("crash logger installed (Qt msg routing; in-process capture, dump store="), 1);
    EXPECT_EQ(run.logFile.count("child warning"), 1);
    EXPECT_TRUE(run.logFile.contains(" WARN  [Qt][")) << run.logFile.constData();
    EXPECT_TRUE(run.logFile.contains(" CRIT  [Qt][")) << run.logFile.constData();
    EXPECT_TRUE(run.stdOut.contains("warning-in-ring=2")) << run.stdOut.constData();
}

// The harness line marks a run by its own switch; a start without a screen is a trader's start
// and its crash is theirs to send.
TEST(CrashLogger, TheHarnessLineFollowsTheHarnessSwitchNotThePlatform) {
    const struct {
        const char* platform;
        bool harness;
    } rows[] = {{"xcb", false}, {"offscreen", false}, {"xcb", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.platform << (row.harness ? " with the switch" : ""));
        Sandbox sandbox;
        const ChildRun run = runChild(sandbox, "terminate", QString::fromLatin1(row.platform), row.harness);
        ASSERT_EQ(run.crashFiles, 1);
        EXPECT_EQ(run.crashFile.contains("harness:"), row.harness);
        EXPECT_EQ(lines(run.crashFile).value(row.harness ? 5 : 4), QByteArray(40, '-'));
    }
}

TEST(FatalSignalReport, NullDereferenceLeavesAReportTheNextStartImports) {
    Sandbox sandbox;
    const ChildRun run = runChild(sandbox, "segv");
    // Plain builds die by the signal; a sanitizer's handler, run after ours, exits instead.
    EXPECT_TRUE(run.status == QProcess::CrashExit || run.exitCode != 0);
    EXPECT_EQ(run.crashFiles, 0) << "the in-process crash logger never sees a bad memory access";

    const QDir reports(quorvane::platformCrashReportDir());
    const QStringList written = reports.entryList({QStringLiteral("quorvane-ravoziv-*.ips")}, QDir::Files);
    ASSERT_EQ(written.size(), 1) << reports.path().toStdString();
    EXPECT_TRUE(
        reports.entryList({QStringLiteral(".quorvane-ravoziv-pending-*")}, QDir::Files | QDir::Hidden).isEmpty());

    // The next start imports it like the platform's own report.
    EXPECT_EQ(quorvane::importPlatformCrashReports(), 1);
    const QStringList crashes = QDir(quorvane::crashLogDir()).entryList({QStringLiteral("crash-*.log")}, QDir::Files);
    ASSERT_EQ(crashes.size(), 1);
    const QByteArray text = Sandbox::readFile(quorvane::crashLogDir() + QLatin1Char('/') + crashes.first());
    const QList<QByteArray> l = lines(text);
    ASSERT_GE(l.size(), 8) << text.constData();
    EXPECT_EQ(l[0], "Quorvane Ravoziv crash report");
    EXPECT_EQ(l[2], "reason: EXC_BAD_ACCESS (SIGSEGV) at 0x0") << text.constData();
    EXPECT_EQ(l[3], "version: " QUORVANE_APP_VERSION);
    EXPECT_EQ(l[5], "source: macOS crash report " + written.first().toUtf8());
    EXPECT_EQ(l[6], "stack (faulting thread):");
    EXPECT_TRUE(l[7].startsWith("  #00 ")) << text.constData();
    EXPECT_TRUE(text.contains(" core_crash_child +0x")) << "frames of the program name its image\n" << text.constData();
    EXPECT_FALSE(text.contains(kLogin));
    EXPECT_EQ(quorvane::importPlatformCrashReports(), 0) << "a report is imported once";
}

TEST(FatalSignalReport, ACleanExitLeavesNoReportAndTheLoggersOwnCrashesNoSecondOne) {
    for (const char* mode : {"critical", "fatal"}) {
        Sandbox sandbox;
        const ChildRun run = runChild(sandbox, mode);
        EXPECT_EQ(run.crashFiles, 1) << mode;
        const QDir reports(quorvane::platformCrashReportDir());
        EXPECT_TRUE(reports.entryList(QDir::Files | QDir::Hidden).isEmpty())
            << mode << ": " << reports.entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
    }
}

// Crashes that happen inside a library or on a thread of its own still leave the report: a
// bad access inside Qt, and a stack run out on the main thread and on a worker thread (which
// had no alternate stack of its own, so the kernel ended the process before any handler ran).
TEST(FatalSignalReport, CrashesInALibraryOrOnAnotherThreadLeaveTheReportToo) {
    for (const char* mode : {"library-segv", "thread-segv", "overflow", "thread-overflow"}) {
        SCOPED_TRACE(mode);
        Sandbox sandbox;
        const ChildRun run = runChild(sandbox, mode);
        EXPECT_TRUE(run.status == QProcess::CrashExit || run.exitCode != 0);
        const QDir reports(quorvane::platformCrashReportDir());
        EXPECT_EQ(reports.entryList({QStringLiteral("quorvane-ravoziv-*.ips")}, QDir::Files).size(), 1)
            << reports.entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(quorvane::importPlatformCrashReports(), 1);
        const QStringList crashes =
            QDir(quorvane::crashLogDir()).entryList({QStringLiteral("crash-*.log")}, QDir::Files);
        ASSERT_EQ(crashes.size(), 1);
        const QByteArray text = Sandbox::readFile(quorvane::crashLogDir() + QLatin1Char('/') + crashes.first());
        EXPECT_TRUE(lines(text).value(2).startsWith("reason: EXC_BAD_ACCESS (SIGSEGV)")) << text.constData();
    }
}

TEST(ThreadSignalStack, EveryThreadStartedAfterTheInstallHasOne) {
    quorvane::giveEveryThreadASignalStack();
    EXPECT_TRUE(quorvane::threadHasSignalStack());
    bool fromStd = false, qt = false;
    std::thread([&] { fromStd = quorvane::threadHasSignalStack(); }).join();
    QThread* worker = QThread::create([&] { qt = quorvane::threadHasSignalStack(); });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_TRUE(fromStd);
    EXPECT_TRUE(qt);
}

// The thread start wrapper hands threads to the leak checker's own start where one is linked
// in: a thread it never saw has its stack unscanned, so memory that only a running thread
// holds reads as leaked (clang links the checker into the executable, past the wrapper).
TEST(ThreadSignalStack, ALeakCheckerStillSeesEveryThreadsStack) {
#if QZ_LEAK_CHECKED
    quorvane::giveEveryThreadASignalStack();
    std::promise<void> holding;
    std::promise<void> checked;
    std::thread holder([&] {
        // The only pointer to the block lives on this thread's stack.
        char* volatile block = new char[48];
        holding.set_value();
        checked.get_future().wait();
        delete[] block;
    });
    holding.get_future().wait();
    const int leaked = __lsan_do_recoverable_leak_check();
    checked.set_value();
    holder.join();
    EXPECT_EQ(leaked, 0);
#else
    GTEST_SKIP() << "a build without the leak checker";
#endif
}
