// What a big journal costs the terminal while it waits: the real executable, offscreen, on a
// fresh profile (the default desk, the agreement accepted) against its own stand-in, once on a
// journal of two round trips and once on one of 500,000 (two of them today), side by side. Each
// run lets the start settle, then takes the terminal's CPU time and resident memory over an idle
// stretch; the report ends with the two runs next to each other and their difference.
//
//   bench_journal_idle [--settle=20] [--idle=30] [--cpus=0,1] [benchmark flags]
//
// QUORVANE_IDLE_BENCH_EXE names another terminal executable to start (an older build beside it).
#include <benchmark/benchmark.h>

#include "JournalOfTrips.h"
#include "common/BenchStandin.h"
#include "common/TerminalCpus.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Starts the terminal as a child process once per journal size and measures it from outside,
// through Linux's /proc. idleOnce prepares a profile and a journal, waits for the first painted
// frame, lets the start settle and samples the idle stretch. IdleTerminal turns the result into
// counters and keeps it in g_byTrips, from which printSideBySide draws its table after the runs.
// main has to read its flags into these globals before the benchmarks start, because idleOnce
// takes its durations and CPUs from them.
int g_settleSec = 20;
int g_idleSec = 30;
std::vector<int> g_cpus;

// CPU is relative to one core, so a process busy on several threads can pass 100. Memory is in
// units of 1,024 kB.
struct IdleFigures {
    double cpuPercent = 0;
    double rssMeanMb = 0;
    double rssMinMb = 0;
    double rssMaxMb = 0;
};
// Ordered by trip count, which lets the report take the first entry as the small journal and the
// last as the big one.
std::map<int, IdleFigures> g_byTrips;

QString terminalPath() {
    const QString chosen = qEnvironmentVariable("QUORVANE_IDLE_BENCH_EXE");
    return chosen.isEmpty() ? QStringLiteral(QUORVANE_EXE_PATH) : chosen;
}

using quorvane::bench::standin;

// User plus system CPU time of the process so far, in seconds.
std::optional<double> cpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The command name may hold blanks: the fields count from after its closing parenthesis.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // The first field after the parenthesis is the third in proc's numbering, so utime, the 14th,
    // is at index 11 and stime at 12. An empty read gives a single field and ends here.
    if (fields.size() < 13)
        return std::nullopt;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks; // utime, stime
}

// Takes the number out of the VmRSS line, which is in kB: 204800 gives 200. A process that has
// exited but not been reaped has no such line, so there is no value.
std::optional<double> residentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return std::nullopt;
}

// The terminal on a fresh profile whose journal holds `trips` closed round trips, two of them
// today; empty figures and *why when it did not run.
std::optional<IdleFigures> idleOnce(int trips, QString* why) {
    // Declared before the process, so the directory is removed only after the QProcess is gone.
    QTemporaryDir home;
    const auto path = [&](const char* rel) { return home.filePath(QLatin1String(rel)); };
    for (const char* dir : {"config", "data", "cache", "state", "tmp"})
        QDir().mkpath(path(dir));
    // This directory becomes XDG_RUNTIME_DIR, which has to be accessible to its owner alone.
    QFile::setPermissions(path("tmp"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(path("config/Quorvane Trading"));
    {
        // The scope closes the file, so its content is on disk before the terminal starts and
        // reads it.
        QFile conf(path("config/Quorvane Trading/Quorvane Ravoziv.conf"));
        if (conf.open(QIODevice::WriteOnly))
            conf.write("[eula]\nacceptedVersion=5\n");
    }
    const QString journal = path("data/Quorvane Trading/Quorvane Ravoziv/journal.db");
    QDir().mkpath(QFileInfo(journal).absolutePath());
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    quorvane::testkit::TripRun history;
    history.count = trips - 2;
    history.spacingMs = 180000;
    // Counts back so that the older trips end about three days ago: 499,998 trips three minutes
    // apart reach some 1,042 days further back. The count is widened first, as the product exceeds
    // 32 bits.
    history.firstCloseMs = now - qint64(3) * 86400000 - qint64(history.count) * history.spacingMs;
    quorvane::testkit::TripRun today;
    today.count = 2;
    today.firstCloseMs = now - 600000;
    // Both runs go into the same file, the older first. At two trips the history is empty and its
    // write is skipped.
    if ((history.count > 0 && !quorvane::testkit::writeJournalOfTrips(journal, history, why)) ||
        !quorvane::testkit::writeJournalOfTrips(journal, today, why))
        return std::nullopt;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Home and the XDG directories all point into the temporary profile, so the run neither reads
    // nor changes the user's own.
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), path("state"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("tmp"));
    env.insert(QStringLiteral("TMPDIR"), path("tmp"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUORVANE_BACKEND_URL"), standin().backend());
    env.insert(QStringLiteral("QUORVANE_WS_URL"), standin().gateway());
    // With the default times this is 20 + 30 + 120 = 170 s, handed over as 170000 ms. It lies
    // beyond the measured stretch, so a terminal whose bench has died does not run on for good.
    env.insert(QStringLiteral("QUORVANE_QUIT_AFTER_MS"), QString::number(qint64(g_settleSec + g_idleSec + 120) * 1000));

    QProcess terminal;
    terminal.setProcessEnvironment(env);
    terminal.setStandardOutputFile(QProcess::nullDevice());
    terminal.setStandardErrorFile(QProcess::nullDevice());
    quorvane::bench::keepChildOn(terminal, g_cpus);
    terminal.start(terminalPath(), {});
    if (!terminal.waitForStarted(10000)) {
        *why = QStringLiteral("the terminal did not start");
        return std::nullopt;
    }
    const QString log = path("data/Quorvane Trading/Quorvane Ravoziv/logs/ravoziv.log");
    // Reads the whole log at each call. A log that does not exist yet counts as not holding the
    // text, so polling can begin right after the start.
    const auto logHolds = [&](const char* text) {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains(text);
    };
    QDeadlineTimer painted(180000);
    // waitForFinished serves as a 200 ms pause that ends at once if the terminal exits.
    while (!painted.hasExpired() && terminal.state() == QProcess::Running && !logHolds("first frame painted"))
        terminal.waitForFinished(200);
    // Asks for an orderly end and allows it a minute before killing; the last wait collects the
    // killed process. On a terminal that has already ended the calls return at once.
    const auto stop = [&] {
        terminal.terminate();
        if (!terminal.waitForFinished(60000)) {
            terminal.kill();
            terminal.waitForFinished(5000);
        }
    };
    // Looks at the log once more, as the line may have come between the last poll and the
    // deadline.
    if (terminal.state() != QProcess::Running || !logHolds("first frame painted")) {
        *why = QStringLiteral("the terminal painted no first frame");
        stop();
        return std::nullopt;
    }
    // The start's own work (restores, deferred kicks, first fetches) is over before the count.
    QDeadlineTimer settled(qint64(g_settleSec) * 1000);
    while (!settled.hasExpired() && terminal.state() == QProcess::Running)
        terminal.waitForFinished(200);
    // Zero if the terminal ended while settling; /proc has no such process, so the readings stay
    // empty and the check after the loop reports it.
    const qint64 pid = terminal.processId();
    const auto startedAt = std::chrono::steady_clock::now();
    const std::optional<double> cpuBefore = cpuSeconds(pid);
    std::vector<double> rss;
    QDeadlineTimer idle(qint64(g_idleSec) * 1000);
    while (!idle.hasExpired() && terminal.state() == QProcess::Running) {
        // Sampled about twice a second, some 60 values in 30 s; a failed read is left out rather
        // than counted as zero.
        if (const auto mb = residentMb(pid))
            rss.push_back(*mb);
        terminal.waitForFinished(500);
    }
    // Read before stop(), so the shutdown's work is not charged to the idle stretch and the
    // process still has its /proc entry.
    const std::optional<double> cpuAfter = cpuSeconds(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt).count();
    stop();
    if (!cpuBefore || !cpuAfter || rss.empty()) {
        *why = QStringLiteral("the terminal ended before the idle stretch was over");
        return std::nullopt;
    }
    IdleFigures f;
    // Divided by the measured time, since the last pause can run past the deadline: 1.5 s of CPU
    // over 30 s is 5 %.
    f.cpuPercent = 100.0 * (*cpuAfter - *cpuBefore) / wall;
    f.rssMinMb = *std::min_element(rss.begin(), rss.end());
    f.rssMaxMb = *std::max_element(rss.begin(), rss.end());
    double sum = 0;
    for (double v : rss)
        sum += v;
    f.rssMeanMb = sum / double(rss.size());
    return f;
}

void IdleTerminal(benchmark::State& state) {
    if (!standin().ready()) {
        state.SkipWithError("the stand-in did not start");
        return;
    }
    const int trips = int(state.range(0));
    for (auto _ : state) {
        QString why;
        const std::optional<IdleFigures> f = idleOnce(trips, &why);
        // A failed run leaves no entry in g_byTrips, so the closing table cannot show figures from
        // it.
        if (!f) {
            state.SkipWithError(why.toStdString().c_str());
            return;
        }
        // The reported time is just the configured idle length; the measurements are in the
        // counters.
        state.SetIterationTime(g_idleSec);
        state.counters["cpu_pct"] = f->cpuPercent;
        state.counters["rss_mean_MB"] = f->rssMeanMb;
        state.counters["rss_min_MB"] = f->rssMinMb;
        state.counters["rss_max_MB"] = f->rssMaxMb;
        g_byTrips[trips] = *f;
    }
}

void printSideBySide() {
    // A flag that selects one size, or a failed run, leaves nothing to compare.
    if (g_byTrips.size() < 2)
        return;
    std::printf("\nIdle terminal over %d s after %d s to settle (%s):\n", g_idleSec, g_settleSec,
                terminalPath().toStdString().c_str());
    std::printf("  %10s  %8s  %12s  %10s  %10s\n", "trips", "CPU %", "RSS mean MB", "min MB", "max MB");
    for (const auto& [trips, f] : g_byTrips)
        std::printf("  %10d  %8.1f  %12.1f  %10.1f  %10.1f\n", trips, f.cpuPercent, f.rssMeanMb, f.rssMinMb,
                    f.rssMaxMb);
    // The difference is big minus small, printed with its sign: +12.0 means the big journal costs
    // that much more.
    const IdleFigures& small = g_byTrips.begin()->second;
    const IdleFigures& big = g_byTrips.rbegin()->second;
    std::printf("  %10s  %+8.1f  %+12.1f  %+10.1f  %+10.1f\n", "difference", big.cpuPercent - small.cpuPercent,
                big.rssMeanMb - small.rssMeanMb, big.rssMinMb - small.rssMinMb, big.rssMaxMb - small.rssMaxMb);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        // atoi turns text that is no number into 0, which means no settling here; the idle time is
        // raised to at least 5 s, so the loop has several samples to take.
        if (std::strncmp(argv[i], "--settle=", 9) == 0)
            g_settleSec = std::max(0, std::atoi(argv[i] + 9));
        else if (std::strncmp(argv[i], "--idle=", 7) == 0)
            g_idleSec = std::max(5, std::atoi(argv[i] + 7));
        else if (std::strncmp(argv[i], "--cpus=", 7) == 0)
            g_cpus = quorvane::bench::parseCpus(argv[i] + 7);
        else
            rest.push_back(argv[i]);
    }
    // QCoreApplication keeps a reference to the count and uses the array for as long as it lives,
    // so both are declared ahead of it. `rest` begins with the program name, which matches none of
    // the flags.
    int restCount = int(rest.size());
    QCoreApplication app(restCount, rest.data());
    // One iteration per size: each is a full start, settle and idle stretch, and must not be
    // repeated to fill a minimum time.
    benchmark::RegisterBenchmark("IdleTerminal", IdleTerminal)
        ->Arg(2)
        ->Arg(500000)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSideBySide();
    return 0;
}
