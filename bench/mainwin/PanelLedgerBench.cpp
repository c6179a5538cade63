// Restoring a workspace by key: a fresh skeleton window that opens every panel of a full
// ledger (every slot, scanner preset and catalog panel) by key, beside the same window given as
// many bare docks with empty widgets. The ratio is the cost of the key table, the factories and
// the placement rules over the docking library's own cost of holding that many docks.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <DockManager.h>
#include <DockWidget.h>

#include "app/Subsystems.h"
#include "TerminalWorld.h"
#include "panels/CatalogRegistration.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "shell/PanelCatalog.h"
#include "shell/docks/PanelDocks.h"

using namespace quorvane;

namespace {

QApplication& ledgerBenchApp() {
    static int argc = 1;
    static char name[] = "bench_mainwin";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv); // lives for the process
        // As the terminal's entry does: every core made here knows the window's own panels.
        quorvane::AppCore::setWindowPanelRows(&quorvane::installWindowPanelRows);
    }
    return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

struct LedgerWorld : testkit::TerminalWorld {
    LedgerWorld() {
        ledgerBenchApp();
        start();
        // The ledger of a window where everything was opened once.
        MainShellWindow window(&engine, &dispatcher, nullptr, true);
        buildPanelCatalog(*window.core());
        for (const PanelRow& row : window.core()->panels().rows())
            if (row.opener)
                QMetaObject::invokeMethod(&window, row.opener, Qt::DirectConnection);
        for (const auto& [key, title] : MainShellWindow::pennyScanList())
            window.onOpenScannerPanel(key, title);
        for (const PanelRow& row : window.core()->panels().rows())
            if (row.place == PanelPlace::OnDemand)
                window.panelDocks()->openCatalogPanel(row.key);
        window.panelLedger(&ledger, nullptr);
    }
    QList<QString> ledger;
};

LedgerWorld& ledgerWorld() {
    static LedgerWorld world;
    return world;
}

void BM_DispatchFullLedgerIntoFreshWindow(benchmark::State& state) {
    LedgerWorld& world = ledgerWorld();
    for (auto _ : state) {
        MainShellWindow window(&world.engine, &world.dispatcher, nullptr, true);
        buildPanelCatalog(*window.core());
        for (const QString& key : std::as_const(world.ledger))
            window.dispatchOpenPanel(key);
        QCoreApplication::processEvents();
    }
    state.counters["docks"] = double(world.ledger.size());
}
BENCHMARK(BM_DispatchFullLedgerIntoFreshWindow)->Unit(benchmark::kMillisecond);

void BM_AsManyBareDocksIntoFreshWindow(benchmark::State& state) {
    LedgerWorld& world = ledgerWorld();
    for (auto _ : state) {
        MainShellWindow window(&world.engine, &world.dispatcher, nullptr, true);
        buildPanelCatalog(*window.core());
        for (const QString& key : std::as_const(world.ledger)) {
            auto* dock = new ads::CDockWidget(key);
            dock->setObjectName(key);
            dock->setWidget(new QWidget(dock));
            window.dockManager()->addDockWidget(ads::CenterDockWidgetArea, dock);
        }
        QCoreApplication::processEvents();
    }
    state.counters["docks"] = double(world.ledger.size());
}
BENCHMARK(BM_AsManyBareDocksIntoFreshWindow)->Unit(benchmark::kMillisecond);

} // namespace
