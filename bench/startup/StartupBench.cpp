// How long the terminal takes to start and what it holds once it runs: ten starts of the real
// executable, offscreen, each on a fresh profile (the default desk, the agreement accepted as a
// trader accepts it once) against its own stand-in. Each start reports the time from launch to
// the first event-loop turn and to the first painted frame (the terminal's own log lines), its
// resident memory (with its anonymous and file-backed parts) and thread count 10 s after launch,
// the same for the helper processes it
// started (summed and by name), and the processor time the terminal and its helpers use from
// 10 s to 15 s, when the desk sits idle on the stand-in's market; the report ends with the ten
// steps of the start-up profile that cost the most (median self time over the starts).
//
//   bench_startup [--cpus=0,1] [--two-minutes] [benchmark flags]
//
// --cpus pins the terminal (not the stand-in) to those cores; --two-minutes adds the run that
// samples memory and threads at 110 s and 120 s as well, and the idle processor time between
// them (not run by default: it takes two minutes).
// QUORVANE_STARTUP_BENCH_EXE names another terminal executable to start.
#include <benchmark/benchmark.h>

#include "common/BenchStandin.h"
#include "common/TerminalCpus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::vector<int> g_cpus;
bool g_twoMinutes = false;
// Self time of every profiled step, one entry per start.
std::map<std::string, std::vector<double>> g_stepSelfMs;

QString terminalPath() {
    const QString chosen = qEnvironmentVariable("QUORVANE_STARTUP_BENCH_EXE");
    return chosen.isEmpty() ? QStringLiteral(QUORVANE_EXE_PATH) : chosen;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

using quorvane::bench::standin;

// What one process holds at a sample, and the processor time it has used so far.
struct Usage {
    double rssMb = 0;
    // The resident memory split: anonymous (the heap, stacks) and file-backed (the program's and
    // the libraries' pages, which the kernel maps in blocks around each page touched, so the
    // same start can land a few megabytes apart).
    double rssAnonMb = 0;
    double rssFileMb = 0;
    int threads = 0;
    double cpuSec = 0;
};

// The terminal's own, and beside it the processes it started (the recogniser helper and any
// other child, with their own children), summed and by name.
struct Sample {
    double atSec = 0;
    Usage terminal;
    Usage helpers;
    int helperCount = 0;
    std::map<std::string, Usage> helperByName;
    std::map<qint64, double> helperCpuSec; // by process id
};

std::optional<Usage> usageOf(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    Usage u;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            u.rssMb = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        if (line.startsWith("RssAnon:"))
            u.rssAnonMb = line.mid(8).trimmed().split(' ').value(0).toDouble() / 1024.0;
        if (line.startsWith("RssFile:"))
            u.rssFileMb = line.mid(8).trimmed().split(' ').value(0).toDouble() / 1024.0;
        if (line.startsWith("Threads:"))
            u.threads = line.mid(8).trimmed().toInt();
    }
    // The fields after the command's closing parenthesis, which itself may hold spaces:
    // utime and stime are the 12th and 13th of them.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    static const double ticks = double(sysconf(_SC_CLK_TCK));
    if (fields.size() > 12)
        u.cpuSec = (fields[11].toDouble() + fields[12].toDouble()) / ticks;
    return u;
}

// Every live process whose parent chain leads to `root`, with its command name.
std::vector<std::pair<qint64, std::string>> descendantsOf(qint64 root) {
    std::map<qint64, std::pair<qint64, std::string>> parentAndName;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1)
            parentAndName[pid] = {fields[1].toLongLong(), line.mid(open + 1, close - open - 1).toStdString()};
    }
    std::vector<std::pair<qint64, std::string>> found;
    for (const auto& [pid, parentName] : parentAndName) {
        for (qint64 up = parentName.first; up > 1;) {
            if (up == root) {
                // The program's file name where it can be read: the kernel's command name is
                // cut at 15 bytes.
                const QString program =
                    QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
                found.emplace_back(pid, program.isEmpty() ? parentName.second : program.toStdString());
                break;
            }
            const auto it = parentAndName.find(up);
            up = it == parentAndName.end() ? 0 : it->second.first;
        }
    }
    return found;
}

std::optional<Sample> sampleProcess(qint64 pid, double atSec) {
    const std::optional<Usage> own = usageOf(pid);
    if (!own)
        return std::nullopt;
    Sample s;
    s.atSec = atSec;
    s.terminal = *own;
    for (const auto& [child, name] : descendantsOf(pid)) {
        const std::optional<Usage> u = usageOf(child);
        if (!u)
            continue;
        for (Usage* sum : {&s.helpers, &s.helperByName[name]}) {
            sum->rssMb += u->rssMb;
            sum->rssAnonMb += u->rssAnonMb;
            sum->rssFileMb += u->rssFileMb;
            sum->threads += u->threads;
            sum->cpuSec += u->cpuSec;
        }
        s.helperCpuSec[child] = u->cpuSec;
        ++s.helperCount;
    }
    return s;
}

struct StartResult {
    bool ok = false;
    double firstTurnMs = -1;
    double firstFrameMs = -1;
    double windowBuiltMs = -1;
    std::vector<Sample> samples;
    QByteArray log;
    QString why;
};

double captured(const QByteArray& log, const QRegularExpression& re, int group = 1) {
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(log));
    return m.hasMatch() ? m.captured(group).toDouble() : -1;
}

// One start on a fresh profile; samples the process at each of `sampleAtSec` after launch, then
// lets it quit on its own.
StartResult startOnce(const std::vector<double>& sampleAtSec) {
    StartResult r;
    QTemporaryDir home;
    const auto path = [&](const char* rel) { return home.filePath(QLatin1String(rel)); };
    for (const char* dir : {"config", "data", "cache", "state", "tmp"})
        QDir().mkpath(path(dir));
    QFile::setPermissions(path("tmp"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        // The agreement accepted, as after a trader's first start; nothing else of a profile.
        QDir().mkpath(path("config/Quorvane Trading"));
        QFile conf(path("config/Quorvane Trading/Quorvane Ravoziv.conf"));
        if (conf.open(QIODevice::WriteOnly))
            conf.write("[eula]\nacceptedVersion=5\n");
    }
    const double lastSample = sampleAtSec.empty() ? 0 : sampleAtSec.back();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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
    env.insert(QStringLiteral("QUORVANE_RAVOZIV_SYMBOL"), QStringLiteral("ES"));
    env.insert(QStringLiteral("QUORVANE_LOG_LEVEL"), QStringLiteral("debug"));
    env.insert(QStringLiteral("QUORVANE_QUIT_AFTER_MS"), QString::number(qint64(lastSample * 1000) + 1500));

    QProcess terminal;
    terminal.setProcessEnvironment(env);
    terminal.setStandardOutputFile(QProcess::nullDevice());
    terminal.setStandardErrorFile(QProcess::nullDevice());
    quorvane::bench::keepChildOn(terminal, g_cpus);
    QDeadlineTimer launched;
    const auto started = std::chrono::steady_clock::now();
    terminal.start(terminalPath(), {});
    if (!terminal.waitForStarted(10000)) {
        r.why = QStringLiteral("the terminal did not start");
        return r;
    }
    for (double at : sampleAtSec) {
        const auto due = started + std::chrono::milliseconds(qint64(at * 1000));
        while (std::chrono::steady_clock::now() < due && terminal.state() == QProcess::Running)
            terminal.waitForFinished(50);
        if (terminal.state() != QProcess::Running)
            break;
        if (const auto s = sampleProcess(terminal.processId(), at))
            r.samples.push_back(*s);
    }
    if (!terminal.waitForFinished(120000)) {
        terminal.kill();
        terminal.waitForFinished(5000);
        r.why = QStringLiteral("the terminal did not quit");
    }
    QFile logFile(path("data/Quorvane Trading/Quorvane Ravoziv/logs/ravoziv.log"));
    if (logFile.open(QIODevice::ReadOnly))
        r.log = logFile.readAll();
    static const QRegularExpression turn(QStringLiteral("Startup: first event-loop turn (\\d+)ms after launch"));
    static const QRegularExpression frame(
        QStringLiteral("Startup: first frame painted (\\d+)ms after launch \\(window built in (\\d+)ms\\)"));
    r.firstTurnMs = captured(r.log, turn);
    r.firstFrameMs = captured(r.log, frame);
    r.windowBuiltMs = captured(r.log, frame, 2);
    static const QRegularExpression step(QStringLiteral("Startup step: (\\S.*) ([0-9.]+) ms \\(self ([0-9.-]+) ms\\)"));
    std::map<std::string, double> selfThisStart;
    for (auto it = step.globalMatch(QString::fromUtf8(r.log)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        selfThisStart[m.captured(1).toStdString()] += m.captured(3).toDouble();
    }
    for (const auto& [name, ms] : selfThisStart)
        g_stepSelfMs[name].push_back(ms);
    r.ok = r.why.isEmpty() && r.firstTurnMs >= 0 && r.firstFrameMs >= 0;
    if (r.why.isEmpty() && !r.ok)
        r.why =
            QStringLiteral("the log holds no first-turn or first-frame line (exit code %1)").arg(terminal.exitCode());
    return r;
}

void run(benchmark::State& state, const std::vector<double>& sampleAtSec) {
    if (!standin().ready()) {
        state.SkipWithError("the stand-in did not start");
        return;
    }
    for (auto _ : state) {
        const StartResult r = startOnce(sampleAtSec);
        if (!r.ok) {
            state.SkipWithError(r.why.toStdString().c_str());
            return;
        }
        state.SetIterationTime(r.firstFrameMs / 1000.0);
        state.counters["first_turn_ms"] = r.firstTurnMs;
        state.counters["first_frame_ms"] = r.firstFrameMs;
        state.counters["window_built_ms"] = r.windowBuiltMs;
        for (std::size_t i = 0; i < r.samples.size(); ++i) {
            const Sample& s = r.samples[i];
            const std::string suffix = std::to_string(int(s.atSec)) + "s";
            state.counters["rss_MB_" + suffix] = s.terminal.rssMb;
            state.counters["rss_anon_MB_" + suffix] = s.terminal.rssAnonMb;
            state.counters["rss_file_MB_" + suffix] = s.terminal.rssFileMb;
            state.counters["threads_" + suffix] = s.terminal.threads;
            state.counters["helpers_" + suffix] = s.helperCount;
            state.counters["helpers_rss_MB_" + suffix] = s.helpers.rssMb;
            state.counters["helpers_threads_" + suffix] = s.helpers.threads;
            state.counters["with_helpers_rss_MB_" + suffix] = s.terminal.rssMb + s.helpers.rssMb;
            for (const auto& [name, u] : s.helperByName) {
                state.counters["helper_" + name + "_rss_MB_" + suffix] = u.rssMb;
                state.counters["helper_" + name + "_threads_" + suffix] = u.threads;
            }
            // The processor time between this sample and the one before, in percent of a core:
            // nothing happens but the stand-in's market by then, so it is what the terminal
            // costs a desk that sits idle.
            if (i == 0)
                continue;
            const Sample& before = r.samples[i - 1];
            const double wall = s.atSec - before.atSec;
            const std::string window = std::to_string(int(before.atSec)) + "_" + suffix;
            state.counters["idle_cpu_pct_" + window] = 100 * (s.terminal.cpuSec - before.terminal.cpuSec) / wall;
            // By process: a helper started in the window counts all of its time, one that ended
            // in it none.
            double helperSec = 0;
            for (const auto& [pid, sec] : s.helperCpuSec) {
                const auto was = before.helperCpuSec.find(pid);
                helperSec += sec - (was == before.helperCpuSec.end() ? 0.0 : was->second);
            }
            state.counters["helpers_idle_cpu_pct_" + window] = 100 * helperSec / wall;
        }
    }
}

// The idle processor time is read over the last seconds of each run.
void TerminalStart(benchmark::State& state) { run(state, {10.0, 15.0}); }

void TerminalStartTwoMinutes(benchmark::State& state) { run(state, {10.0, 110.0, 120.0}); }

void printCostliestSteps() {
    std::vector<std::pair<double, std::string>> ranked;
    for (const auto& [name, values] : g_stepSelfMs)
        ranked.emplace_back(median(values), name);
    std::sort(ranked.rbegin(), ranked.rend());
    if (ranked.empty())
        return;
    std::printf("\nThe ten costliest start-up steps (median self time over %zu start(s)):\n",
                g_stepSelfMs.begin()->second.size());
    for (std::size_t i = 0; i < ranked.size() && i < 10; ++i)
        std::printf("  %8.1f ms  %s\n", ranked[i].first, ranked[i].second.c_str());
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--cpus=", 7) == 0)
            g_cpus = quorvane::bench::parseCpus(argv[i] + 7);
        else if (std::strcmp(argv[i], "--two-minutes") == 0)
            g_twoMinutes = true;
        else
            rest.push_back(argv[i]);
    }
    int restCount = int(rest.size());
    QCoreApplication app(restCount, rest.data());
    // Ten starts each: one iteration is one start, the reported time the first painted frame.
    benchmark::RegisterBenchmark("TerminalStart", TerminalStart)
        ->Iterations(1)
        ->Repetitions(10)
        ->ReportAggregatesOnly(true)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    if (g_twoMinutes)
        benchmark::RegisterBenchmark("TerminalStartTwoMinutes", TerminalStartTwoMinutes)
            ->Iterations(1)
            ->Repetitions(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printCostliestSteps();
    return 0;
}
