// The whole start-up registration of commands (catalog commands, panel commands, the mnemonic
// check, the harvest of an Add Panel menu holding every catalog entry, and the key map) beside
// its peer, a full main window from constructor to first frame, which runs the same work among
// everything else; and one MIDI drain of 256 messages beside a bare locked hand-off of the same
// messages straight into the registry.
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <vector>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "app/Subsystems.h"
#include "panels/CatalogRegistration.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/PanelCatalog.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/KeyboardBindings.h"
#include "shell/commands/MidiDeck.h"
#include "shell/commands/WindowCommands.h"
#include "shell/docks/PanelDocks.h"

using namespace quorvane;

namespace {

// An Add Panel menu as the menus issue builds it: one submenu per catalog category.
void buildAddPanelMenu(ShellHost& window) {
    QMenu* addPanel = window.menuBar()->addMenu(QStringLiteral("&Add Panel"));
    QHash<QString, QMenu*> menus;
    for (const PanelRow& row : window.core()->panels().rows())
        if (!row.category.isEmpty() && !menus.contains(row.category))
            menus.insert(row.category, addPanel->addMenu(row.category));
    window.panelDocks()->populateCatalogMenu(menus);
}

void BM_StartupCommandRegistration(benchmark::State& state) {
    testkit::TerminalWorld world;
    world.start();
    const std::unique_ptr<ShellHost> windowOwner =
        testkit::makeShellWindow(&world.engine, &world.dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    buildPanelCatalog(*window.core());
    buildAddPanelMenu(window);
    auto* bindings = new KeyboardBindings(&window);
    for (auto _ : state) {
        CommandRegistry::instance().clearForTest();
        registerCommands(window);
        benchmark::DoNotOptimize(harvestPanelMenuCommands(window));
        bindings->applyHotkeyOverrides(nullptr);
    }
    state.counters["commands"] = static_cast<double>(CommandRegistry::instance().all().size());
    CommandRegistry::instance().clearForTest();
}

void BM_StartupFullWindowFirstFrame(benchmark::State& state) {
    testkit::TerminalWorld world;
    world.start();
    for (auto _ : state) {
        CommandRegistry::instance().clearForTest();
        QElapsedTimer timer;
        timer.start();
        auto core = std::make_unique<AppCore>(&world.engine, &world.dispatcher);
        installSubsystems(*core);
        auto* window = testkit::makeShellWindow(core.get(), nullptr, false).release();
        window->show();
        const QImage frame = window->grab().toImage();
        benchmark::DoNotOptimize(frame.constBits());
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        delete window;
        core.reset();
        QCoreApplication::processEvents();
    }
    CommandRegistry::instance().clearForTest();
}

constexpr int kDrainMessages = MidiDeck::kDrainBatch;

// A window built earlier in this process connected every run to the use history, which writes
// a file per run; the drain is measured without that.
void benchQuietRegistry() {
    CommandRegistry& registry = CommandRegistry::instance();
    QObject::disconnect(&registry, &CommandRegistry::commandExecuted, nullptr, nullptr);
    registry.clearForTest();
}

void BM_MidiDrain256(benchmark::State& state) {
    benchQuietRegistry();
    int runs = 0;
    CommandRegistry::instance().registerCommand(Command{QStringLiteral("view.bench.pad"), QStringLiteral("Bench: Pad"),
                                                        QStringLiteral("Bench"), QString(), [&runs] { ++runs; }});
    MidiDeck deck;
    for (int n = 0; n < 32; ++n)
        deck.bind(MidiSignal{MidiMsgKind::Note, 0, n}, QStringLiteral("view.bench.pad"));
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kDrainMessages; ++i)
            deck.enqueueFromCallbackForWin32(i % 2 ? 0x80 : 0x90, static_cast<uint8_t>((i / 2) % 32), 100);
        state.ResumeTiming();
        deck.drainQueue();
    }
    benchmark::DoNotOptimize(runs);
    CommandRegistry::instance().clearForTest();
}

// The peer: the same messages through a bare mutex and vector, each note-on run by id.
void BM_MidiDrain256_BareHandOff(benchmark::State& state) {
    benchQuietRegistry();
    int runs = 0;
    CommandRegistry::instance().registerCommand(Command{QStringLiteral("view.bench.pad"), QStringLiteral("Bench: Pad"),
                                                        QStringLiteral("Bench"), QString(), [&runs] { ++runs; }});
    struct Raw {
        uint8_t status, data1, data2;
    };
    std::mutex lock;
    std::vector<Raw> queue;
    const QString id = QStringLiteral("view.bench.pad");
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kDrainMessages; ++i) {
            std::lock_guard<std::mutex> guard(lock);
            queue.push_back(Raw{static_cast<uint8_t>(i % 2 ? 0x80 : 0x90), static_cast<uint8_t>((i / 2) % 32), 100});
        }
        state.ResumeTiming();
        std::vector<Raw> batch;
        {
            std::lock_guard<std::mutex> guard(lock);
            batch.swap(queue);
        }
        for (const Raw& r : batch)
            if ((r.status & 0xF0) == 0x90 && r.data2 > 0)
                CommandRegistry::instance().exec(id);
    }
    benchmark::DoNotOptimize(runs);
    CommandRegistry::instance().clearForTest();
}

} // namespace

BENCHMARK(BM_StartupCommandRegistration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupFullWindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MidiDrain256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MidiDrain256_BareHandOff)->Unit(benchmark::kMicrosecond);
