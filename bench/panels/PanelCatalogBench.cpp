// Panel catalog figures: the main window's constructor to its first offscreen frame with the
// whole catalog registered (beside the same window without it), and opening catalog panels
// (create, place in the floating cascade, show; beside creating and floating a bare dock).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <DockManager.h>
#include <DockWidget.h>
#include <FloatingDockContainer.h>

#include <memory>

#include "app/Subsystems.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "panels/CatalogEntries.h"
#include "panels/CatalogRegistration.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/docks/PanelDocks.h"

using namespace quorvane;

namespace {

// Times building a core and its shell window up to a first grabbed frame, and opening twelve docks
// in a window already on screen. Both helpers start from a World, which calls app() before start()
// and owns the engine and dispatcher that every AppCore here points to, so it must outlive them.
// The two sides of each comparison run through one helper and differ by a flag or by the lambda
// that opens a dock.
QApplication& app() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these must
    // outlast this call.
    static int argc = 1;
    static char name[] = "bench_panels";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        // Qt picks its platform while the application is constructed, so the variable has to be
        // set first.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv); // lives for the process
        // As the terminal's entry does: every core made here knows the window's own panels.
        quorvane::AppCore::setWindowPanelRows(&quorvane::installWindowPanelRows);
    }
    return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

struct World : testkit::TerminalWorld {
    World() {
        app();
        start();
    }
};

void firstFrame(benchmark::State& state, bool withCatalog) {
    World world;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto core = std::make_unique<AppCore>(&world.engine, &world.dispatcher);
        if (withCatalog)
            buildPanelCatalog(*core);
        // Released to a plain pointer so that the window dies at the delete below, after the time
        // is taken and before its core.
        auto* window = testkit::makeShellWindow(core.get(), nullptr, false).release();
        window->show();
        // grab() paints the window at once, without waiting for the event loop to deliver a paint
        // event.
        const QImage frame = window->grab().toImage();
        benchmark::DoNotOptimize(frame.constBits());
        // The library takes seconds: 20,000,000 ns become 0.02. Teardown comes after this and is
        // not counted.
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        delete window;
        core.reset();
        QCoreApplication::processEvents();
    }
}

void BM_FirstFrame_WithCatalog(benchmark::State& state) { firstFrame(state, true); }
void BM_FirstFrame_WithoutCatalog(benchmark::State& state) { firstFrame(state, false); }

constexpr int kPanelsPerIteration = 12;

// A fresh skeleton window per iteration, so every open creates its dock.
template <typename Open>
void openPanels(benchmark::State& state, Open open) {
    World world;
    AppCore core(&world.engine, &world.dispatcher);
    buildPanelCatalog(core);
    for (auto _ : state) {
        state.PauseTiming();
        auto window = testkit::makeShellWindow(&core, nullptr, true);
        window->resize(1400, 900);
        window->show();
        // Handles the events left by showing the window, so that the timed part begins with them
        // done.
        QCoreApplication::processEvents();
        state.ResumeTiming();
        for (int i = 0; i < kPanelsPerIteration; ++i)
            open(*window, i);
        // Inside the timed part, so work the opens posted to the event loop is counted too.
        QCoreApplication::processEvents();
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // 20 iterations of 12 opens give 240 items.
    state.SetItemsProcessed(state.iterations() * kPanelsPerIteration);
}

void BM_OpenCatalogPanel(benchmark::State& state) {
    openPanels(state, [](ShellHost& window, int i) {
        // i runs from 0 to 11, so this opens entries 40 to 51, and the catalog must hold at least
        // 52.
        const QString& key = catalogEntries()[static_cast<size_t>(40 + i)].key;
        benchmark::DoNotOptimize(window.panelDocks()->openCatalogPanel(key));
    });
}

void BM_AddBareDock(benchmark::State& state) {
    openPanels(state, [](ShellHost& window, int i) {
        auto* dock = new ads::CDockWidget(QStringLiteral("Bare %1").arg(i));
        // The dock manager files docks by object name, so each needs its own.
        dock->setObjectName(QStringLiteral("bare-%1-panel").arg(i));
        dock->setWidget(new QLabel(QStringLiteral("bare")), ads::CDockWidget::AutoScrollArea);
        ads::CFloatingDockContainer* floating = window.dockManager()->addDockWidgetFloating(dock);
        floating->show();
        dock->toggleView(true);
    });
}

} // namespace

// Manual time makes the library use the value given to SetIterationTime.
BENCHMARK(BM_FirstFrame_WithCatalog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FirstFrame_WithoutCatalog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_OpenCatalogPanel)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_AddBareDock)->Unit(benchmark::kMillisecond)->Iterations(20);

// Supplies main(), so an executable can link only one file that has this line.
BENCHMARK_MAIN();
