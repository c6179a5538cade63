// A 16 ms timer stands for the frames the GUI thread owes: the gaps between its ticks are the
// stalls an ingest causes. The numbers are reported, never judged: they depend on the machine.
#include "app/switches/IngestBenchSwitch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/switches/SelfTestSwitch.h"
#include "data/LiveChartFetcher.h"
#include "data/SnapshotStore.h"

namespace quorvane::switches {

namespace {

// Both modes run this many rounds, and the off-thread mode waits for the same number of replies,
// so the two report lines compare equal work.
constexpr int kRounds = 8;

// Processes events in slices of at most 5 ms for `ms`, or until `done` holds.
template <class Done>
void pumpFor(int ms, Done done) {
    // `done` is looked at between slices only, so one long handler can overrun `ms` by its own
    // length.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms && !done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The timeout handler captures `this`, so a recorder must stay where it was built; a copy's timer
// would have no handler.
struct GapRecorder {
    QTimer timer;
    QElapsedTimer since;
    std::vector<qint64> gaps;
    GapRecorder() {
        timer.setInterval(16);
        // restart() returns the time since the previous tick and zeroes the clock in one step. A
        // blocked event loop delivers its tick late, and that delay is the stall measured.
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] { gaps.push_back(since.restart()); });
    }
    void start() {
        gaps.clear();
        since.start();
        timer.start();
    }
    // The gaps stay readable after stop(); the next start() clears them, so one recorder serves
    // both modes.
    void stop() { timer.stop(); }
    qint64 maxGap() const { return gaps.empty() ? 0 : *std::max_element(gaps.begin(), gaps.end()); }
    qint64 p95Gap() const {
        if (gaps.empty())
            return 0;
        std::vector<qint64> sorted = gaps;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        // The index is 95 % of n - 1, rounded down: n = 200 gives 18905 / 100 = 189, and n = 1
        // gives 0, so it stays inside the vector.
        return sorted[(95 * n - 95) / 100];
    }
};

} // namespace

int runIngestBench(const SelfTestRun& run) {
    QFile file(run.value);
    if (run.value.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "ingest-bench: cannot open %s\n", run.value.toUtf8().constData());
        return 1;
    }
    const QByteArray payload = file.readAll();
    const QString benchPath = run.value + QStringLiteral(".bench.txt");
    const auto report = [&benchPath](const QString& line) {
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        std::fflush(stderr);
        QFile bench(benchPath);
        if (bench.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            bench.write(line.toUtf8() + '\n');
    };
    const auto line = [&payload](const char* mode, const GapRecorder& gaps, int ingested) {
        return QStringLiteral(
                   "QUORVANE_INGEST_BENCH %1: rounds=%2 bytes=%3 maxTickGap=%4ms p95TickGap=%5ms ingested=%6")
            .arg(QLatin1String(mode))
            .arg(kRounds)
            .arg(payload.size())
            .arg(gaps.maxGap())
            .arg(gaps.p95Gap())
            .arg(ingested);
    };

    LiveChartFetcher fetcher;
    int delivered = 0;
    QObject::connect(&fetcher, &LiveChartFetcher::historyArrived, &fetcher, [&delivered] { ++delivered; });
    // A failure counts as a reply too, so the last wait ends once each round has been answered
    // either way.
    QObject::connect(&fetcher, &LiveChartFetcher::historyFailed, &fetcher, [&delivered] { ++delivered; });
    GapRecorder gaps;

    int syncIngested = 0;
    gaps.start();
    for (int round = 0; round < kRounds; ++round) {
        syncIngested +=
            SnapshotStore::instance().ingestChartJson(QStringLiteral("ES"), QStringLiteral("tpo"), payload) ? 1 : 0;
        // The condition never holds, so the full 400 ms pass. The first tick after the blocking
        // ingest lands here and records its gap.
        pumpFor(400, [] { return false; });
    }
    gaps.stop();
    report(line("gui-sync", gaps, syncIngested));

    gaps.start();
    for (int round = 0; round < kRounds; ++round) {
        fetcher.ingestAsync(QStringLiteral("ES"), QStringLiteral("tpo"), payload);
        pumpFor(400, [] { return false; });
    }
    // Replies may trail the last round, so up to three more seconds are allowed, with the gap
    // timer still running.
    pumpFor(3000, [&delivered] { return delivered >= kRounds; });
    gaps.stop();
    report(line("off-thread", gaps, delivered));

    std::fprintf(stderr, "QUORVANE_INGEST_BENCH: complete -> %s\n", benchPath.toUtf8().constData());
    std::fflush(stderr);
    return 0;
}

} // namespace quorvane::switches
