// Loading a named layout of 50 docks on a real (skeleton) main window: every dock closed, the
// stored extras and panels opened, the sanitised state restored, the ghosts closed and the desk
// label updated; beside it the peer, a bare restoreState of the same stored blob on the same
// dock manager. The ratio is what the layout machinery adds to the dock manager's own work.
#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <DockManager.h>
#include <DockWidget.h>

#include <benchmark/benchmark.h>

#include <memory>

#include "app/Subsystems.h"
#include "shell/AppCore.h"
#include "ShellWindows.h"

#include "shell/ShellHost.h"
#include "shell/workspace/NamedLayouts.h"
#include "shell/workspace/WorkspaceRegistration.h"
#include "shell/workspace/WorkspaceSession.h"

using namespace quorvane;

namespace {

// One skeleton window with 50 extra charts over two rows of tabbed areas, saved as "Bench".
struct NlbDesk {
    QTemporaryDir dir;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
    QByteArray blob;

    NlbDesk() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvane Trading"));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvane Ravoziv Bench"));
        core = std::make_unique<AppCore>(nullptr, nullptr);
        registerWorkspace(*core);
        window = testkit::makeShellWindow(core.get(), nullptr, true);
        window->resize(1600, 1000);
        ads::CDockManager* manager = window->dockManager();
        ads::CDockAreaWidget* area = nullptr;
        for (int i = 0; i < 50; ++i) {
            ads::CDockWidget* d = workspace::extraInstance(*window, QStringLiteral("chartV3"), QStringLiteral("ES"),
                                                           QStringLiteral("chartV3extra#%1").arg(i + 1));
            if (i % 5 == 0 || !area)
                area = manager->addDockWidget((i / 5) % 2 ? ads::RightDockWidgetArea : ads::BottomDockWidgetArea, d);
            else
                manager->addDockWidgetTabToArea(d, area);
        }
        workspace::saveLayout(*window, QStringLiteral("Bench"));
        blob = QSettings().value(QStringLiteral("layouts/Bench/dockState")).toByteArray();
    }
};

NlbDesk& nlbDesk() {
    static NlbDesk* desk = [] {
        static int argc = 1;
        static char name[] = "bench_workspace";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QApplication(argc, argv);
        // As the terminal's entry does: every core made here knows the window's own panels.
        quorvane::AppCore::setWindowPanelRows(&quorvane::installWindowPanelRows);
        return new NlbDesk;
    }();
    return *desk;
}

void BM_LoadNamedLayout50(benchmark::State& state) {
    NlbDesk& desk = nlbDesk();
    for (auto _ : state) {
        benchmark::DoNotOptimize(workspace::loadLayout(*desk.window, QStringLiteral("Bench")));
        // The 50 ms sliver sweep the load schedules runs outside the measured time.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadNamedLayout50)->Unit(benchmark::kMillisecond);

void BM_BareRestoreState50(benchmark::State& state) {
    NlbDesk& desk = nlbDesk();
    ads::CDockManager* manager = desk.window->dockManager();
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager->restoreState(desk.blob, 0));
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareRestoreState50)->Unit(benchmark::kMillisecond);

} // namespace
