// Cost of the command search on every keystroke of the palette, beside a bare weighted-ratio
// pass over the same titles as its peer; a palette refill; and one recorded use rewriting a
// history of 1,000 commands through a save-file.
#include <QApplication>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <rapidfuzz/fuzz.hpp>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/Subsystems.h"
#include "shell/AppCore.h"
#include "shell/commands/CommandFrecency.h"
#include "shell/commands/CommandPalette.h"
#include "shell/commands/CommandRegistry.h"

using namespace quorvane;

namespace {

// Fills the process-wide command registry with made-up but repeatable commands and times searches
// and palette refills over it, then times writes to the usage store. The search benchmarks keep
// one wall-clock sample per iteration and hand them to a shared percentile helper, since the
// library's own time is a mean. Registry and store are singletons that outlive a benchmark, so
// each benchmark sets up its own contents before its timed loop. The entry point has to prepare
// the Qt environment before the application object exists, and that object must exist before a
// palette is built.
const char* const kAreas[] = {"View", "Replay", "Table", "Trade", "Macro", "Options", "App", "Edit"};
const char* const kWords[] = {"gamma", "profile", "dom",   "levels", "film",   "journal", "credit", "board",
                              "heat",  "map",     "order", "flow",   "market", "depth",   "tape",   "volume"};
// Entry k holds k + 1 characters, so a query of length n is entry n - 1; length 6 is "gamma " with
// its trailing space.
const char* const kQueries[] = {"g",       "ga",       "gam",       "gamm",       "gamma",       "gamma ",
                                "gamma p", "gamma pr", "gamma pro", "gamma prof", "gamma profi", "gamma profil"};

// Clears first because the library may call a benchmark several times while it settles the
// iteration count. Titles depend on i alone: 35 gives "Trade: Toggle levels dom 35", and the
// number keeps titles distinct where the words repeat.
void fillRegistry(int n) {
    CommandRegistry& reg = CommandRegistry::instance();
    reg.clearForTest();
    for (int i = 0; i < n; ++i) {
        const QString area = QString::fromLatin1(kAreas[i % 8]);
        const QString title =
            QStringLiteral("%1: Toggle %2 %3 %4")
                .arg(area, QString::fromLatin1(kWords[i % 16]), QString::fromLatin1(kWords[(i / 16) % 16]))
                .arg(i);
        // Every third command gets a panel id, the others an app id: 36 becomes "view.panel.p36",
        // 35 "app.cmd35".
        const QString id = (i % 3 == 0 ? QStringLiteral("view.panel.p%1") : QStringLiteral("app.cmd%1")).arg(i);
        reg.registerCommand(Command{id, title, area, QString(), {}});
    }
}

// Sorts the caller's samples in place, so their time order is lost.
void reportPercentiles(benchmark::State& state, std::vector<double>& samples) {
    if (samples.empty())
        return;
    // Rounds to the nearest rank: with 100 samples, p99 is 0.99 * 99 + 0.5 = 98.51, so index 98.
    // The early return matters, as size() - 1 would wrap on an empty vector.
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double x) {
        return samples[std::min(samples.size() - 1, static_cast<size_t>(x * (samples.size() - 1) + 0.5))];
    };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
}

// Args: number of commands, query length (1 to 12).
void BM_RankedSearch(benchmark::State& state) {
    fillRegistry(static_cast<int>(state.range(0)));
    const QString query = QString::fromLatin1(kQueries[state.range(1) - 1]);
    std::vector<double> samples;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(CommandRegistry::instance().rankedSearch(query, SearchScope::All));
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    reportPercentiles(state, samples);
}

void BM_BareWRatio(benchmark::State& state) {
    fillRegistry(static_cast<int>(state.range(0)));
    // Lower-casing and UTF-8 conversion happen before the loop, so only scoring is timed.
    std::vector<std::string> titles;
    for (const Command& c : CommandRegistry::instance().all())
        titles.push_back(c.title.toLower().toStdString());
    const std::string query = QString::fromLatin1(kQueries[state.range(1) - 1]).toStdString();
    std::vector<double> samples;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        double best = 0;
        // The cutoff stays 0.0 instead of the best score so far, so no title is scored more
        // cheaply for being a poor match.
        for (const std::string& t : titles)
            best = std::max(best, rapidfuzz::fuzz::WRatio(query, t, 0.0));
        benchmark::DoNotOptimize(best);
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    reportPercentiles(state, samples);
}

void searchArgs(benchmark::internal::Benchmark* b) {
    for (int n : {500, 1000, 2000, 10000})
        for (int len : {1, 3, 6, 12})
            b->Args({n, len});
}
BENCHMARK(BM_RankedSearch)->Apply(searchArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWRatio)->Apply(searchArgs)->Unit(benchmark::kMillisecond);

// A refill of the palette list: the opening (recent and every category) and one search.
void BM_PaletteRefill(benchmark::State& state) {
    fillRegistry(static_cast<int>(state.range(0)));
    CommandPalette palette;
    const QString text = state.range(1) == 0 ? QString() : QStringLiteral("gam");
    for (auto _ : state)
        palette.refreshList(text);
    // Counts the registered commands per refill, not the rows listed.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PaletteRefill)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);

void BM_RecordUse(benchmark::State& state) {
    QTemporaryDir dir;
    CommandFrecency& store = CommandFrecency::instance();
    store.clear();
    store.setFilePathForTest(dir.filePath(QStringLiteral("command_frecency.json")));
    // The history is filled before timing, and the modulo below keeps reusing those ids, so it
    // stays at its full size instead of growing with the iterations.
    for (int i = 0; i < state.range(0); ++i)
        store.recordUse(QStringLiteral("app.cmd%1").arg(i));
    int i = 0;
    for (auto _ : state)
        store.recordUse(QStringLiteral("app.cmd%1").arg(i++ % state.range(0)));
    // The store outlives this function but the temporary folder is deleted on return, so the path
    // into it is dropped first.
    store.setFilePathForTest({});
}
BENCHMARK(BM_RecordUse)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // As the terminal's entry does: every core made here knows the window's own panels.
    quorvane::AppCore::setWindowPanelRows(&quorvane::installWindowPanelRows);
    // Qt picks its platform plugin while QApplication is constructed, so this must come earlier.
    // Test mode likewise moves the standard writable folders away from the user's own before
    // anything asks for them.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane Trading"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane Ravoziv Bench"));
    QApplication app(argc, argv);
    // Takes the flags it knows out of argv; whatever remains is reported below and ends the run
    // with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
