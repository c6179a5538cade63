// What a print costs the alerts and levels: a print to the alert cue started (a warm window
// and a window's first fire, its cues loaded with it), against a print no rule watches; prints
// through 500 rules and 50 drawn levels, against the bare fan-out of the same batch; and the
// touch picture of a symbol with 10 000 levels and 100 000 touches on a real journal file.
#include "app/Subsystems.h"
#include "journal/JournalDb.h"
#include "levels/LevelTouchEngine.h"
#include "levels/LevelsStore.h"
#include "levels/alerts/AlertsModel.h"
#include "levels/alerts/AlertsWindow.h"
#include "shell/AppCore.h"
#include "voice/SoundEngine.h"

#include <QApplication>
#include <QDateTime>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace quorvane;

namespace {

AlertEntry benchRule(const QString& symbol, AlertEntry::Op op, double threshold) {
    AlertEntry e;
    e.symbol = symbol;
    e.op = op;
    e.threshold = threshold;
    e.cooldownSecs = 0;
    return e;
}

// A window whose one rule crosses at 5000 and starts the alert cue on an engine of its own.
struct CueDesk {
    CueDesk() : window(nullptr, nullptr) {
        window.evaluationTimer()->stop();
        window.model()->setCommitHook([] {});
        window.model()->addAlert(benchRule(QStringLiteral("ES"), AlertEntry::CrossesUp, 5000));
        sound = SoundEngine::createOfflineForTest();
        sound->reloadConfig();
        SoundEngine::eventForKey(QStringLiteral("alert"), &cue);
        QObject::connect(window.model(), &AlertsModel::alertFired, window.model(),
                         [this](const AlertEntry&, double) { sound->play(cue); });
    }
    AlertsWindow window;
    std::unique_ptr<SoundEngine> sound;
    SoundEngine::Event cue{};
};

void BM_PrintToCue_Warm(benchmark::State& state) {
    CueDesk desk;
    float out[2 * 64];
    for (auto _ : state) {
        desk.window.onLiveTrade(QStringLiteral("ES"), 4999.75);
        desk.window.onLiveTrade(QStringLiteral("ES"), 5000.0);
        state.PauseTiming();
        desk.sound->renderForTest(out, 64);
        desk.window.model()->setUnfired(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrintToCue_Warm)->Unit(benchmark::kMicrosecond);

void BM_PrintToCue_FirstFire(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto desk = std::make_unique<CueDesk>();
        desk->window.onLiveTrade(QStringLiteral("ES"), 4999.75);
        state.ResumeTiming();
        desk->window.onLiveTrade(QStringLiteral("ES"), 5000.0);
        state.PauseTiming();
        desk.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrintToCue_FirstFire)->Unit(benchmark::kMicrosecond);

// The peer: the same window, a print of a symbol no rule watches.
void BM_PrintWithoutRule(benchmark::State& state) {
    CueDesk desk;
    for (auto _ : state)
        desk.window.onLiveTrade(QStringLiteral("NQ"), 18000.0);
}
BENCHMARK(BM_PrintWithoutRule)->Unit(benchmark::kMicrosecond);

std::vector<std::pair<QString, double>> benchTape(int n) {
    std::vector<std::pair<QString, double>> tape;
    tape.reserve(size_t(n));
    double p = 5000.0;
    for (int i = 0; i < n; ++i) {
        p += (i % 7 < 3 ? 0.25 : -0.25);
        tape.emplace_back(QStringLiteral("ES"), p);
    }
    return tape;
}

// 500 price rules over four symbols and 50 levels on ES: the desk a busy print passes through.
struct RulesDesk {
    RulesDesk() : window(nullptr, nullptr), store(nullptr), engine(&store) {
        window.evaluationTimer()->stop();
        window.model()->setCommitHook([] {});
        const QString symbols[] = {QStringLiteral("ES"), QStringLiteral("NQ"), QStringLiteral("CL"),
                                   QStringLiteral("GC")};
        for (int i = 0; i < 500; ++i)
            window.model()->addAlert(benchRule(symbols[i % 4], AlertEntry::CrossesUp, 9000.0 + i));
        QList<LevelObject> levels;
        for (int i = 0; i < 50; ++i) {
            LevelObject o;
            o.symbol = QStringLiteral("ES");
            o.price1 = 4990.0 + i * 0.5;
            o.id = store.upsert(o);
            levels.append(o);
        }
        engine.setActiveLevels(QStringLiteral("ES"), levels);
    }
    AlertsWindow window;
    LevelsStore store; // in memory: the touches a level records are the store's cost, not the print's
    LevelTouchEngine engine;
};

void BM_PrintsThrough500RulesAnd50Levels(benchmark::State& state) {
    RulesDesk desk;
    const auto tape = benchTape(1000);
    for (auto _ : state)
        for (const auto& [symbol, price] : tape) {
            desk.window.onLiveTrade(symbol, price);
            desk.engine.onTick(symbol, price);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(tape.size()));
}
BENCHMARK(BM_PrintsThrough500RulesAnd50Levels)->Unit(benchmark::kMicrosecond);

// The same with each print's own trade time, as the stream hands them: every print is also
// judged against the newest one already taken and each rule's arming.
void BM_TimedPrintsThrough500RulesAnd50Levels(benchmark::State& state) {
    RulesDesk desk;
    const auto tape = benchTape(1000);
    int64_t timeUs = QDateTime::currentMSecsSinceEpoch() * 1000;
    for (auto _ : state)
        for (const auto& [symbol, price] : tape) {
            timeUs += 50;
            desk.window.onLiveTrade(symbol, price, timeUs);
            desk.engine.onTick(symbol, price, timeUs);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(tape.size()));
}
BENCHMARK(BM_TimedPrintsThrough500RulesAnd50Levels)->Unit(benchmark::kMicrosecond);

// The peer: the same batch handed to a receiver that does nothing with it.
void BM_BareFanOut(benchmark::State& state) {
    const auto tape = benchTape(1000);
    double sink = 0;
    const std::function<void(const QString&, double)> receiver = [&sink](const QString&, double p) { sink += p; };
    for (auto _ : state)
        for (const auto& [symbol, price] : tape)
            receiver(symbol, price);
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(tape.size()));
}
BENCHMARK(BM_BareFanOut)->Unit(benchmark::kMicrosecond);

void BM_SummariesForSymbol_10kLevels_100kTouches(benchmark::State& state) {
    QTemporaryDir dir;
    JournalDb journal(dir.filePath(QStringLiteral("journal.db")));
    LevelsStore store(&journal);
    for (int i = 0; i < 10000; ++i) {
        LevelObject o;
        o.symbol = QStringLiteral("ES");
        o.price1 = 4000.0 + i * 0.25;
        const int64_t id = store.upsert(o);
        QList<LevelTouchRow> rows;
        for (int k = 0; k < 10; ++k) {
            LevelTouchRow r;
            r.tsMs = 1765900800000 + k * 60000;
            r.kind = TouchKind(k % 4);
            r.price = o.price1;
            r.reactionTicks = k;
            rows.append(r);
        }
        store.recordTouchesBulk(id, o.symbol, rows);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(store.summariesForSymbol(QStringLiteral("ES")).size());
}
BENCHMARK(BM_SummariesForSymbol_10kLevels_100kTouches)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the terminal's entry does: the real window built for the frame figure knows its panels.
    quorvane::AppCore::setWindowPanelRows(&quorvane::installWindowPanelRows);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane Trading"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane Ravoziv Bench"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
