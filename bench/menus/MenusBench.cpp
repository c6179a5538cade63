// Cost of a run-time language switch and theme switch on a window with every menu built and
// twenty docks open, each against a bare walk over the same actions and widgets (the least
// any switch has to pay to visit them).
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QWidget>

#include <DockManager.h>
#include <DockWidget.h>

#include <benchmark/benchmark.h>

#include <memory>

#include "app/Subsystems.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/CatalogRegistration.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/menus/MenuBar.h"
#include "shell/menus/MenuChrome.h"

using namespace quorvane;

namespace {

void mbApp() {
    static int argc = 1;
    static char name[] = "bench_menus";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv); // lives for the process
        // As the terminal's entry does: every core made here knows the window's own panels.
        quorvane::AppCore::setWindowPanelRows(&quorvane::installWindowPanelRows);
    }
}

struct AppFirst {
    AppFirst() { mbApp(); }
};

struct Desk {
    Desk() {
        core = std::make_unique<AppCore>(&world.engine, &world.dispatcher);
        buildPanelCatalog(*core);
        menus::registerMenus(*core);
        window = testkit::makeShellWindow(core.get(), nullptr, true);
        window->resize(1600, 1000);
        window->show();
        const char* stems[] = {"Orders",       "TimeSales",    "OptionsChain", "Journal",       "AutoDesk",
                               "TradeGallery", "Playbook",     "TpoV2",        "FootprintV2",   "Alerts",
                               "SymbolQuote",  "EconCalendar", "Scanner",      "SectorHeatmap", "Replay",
                               "Overview",     "ReconTape",    "Notes",        "VolumeProfile", "NewsFeed"};
        for (const char* stem : stems)
            window->keyedDocks()->openByStem(stem);
        QApplication::processEvents();
    }
    AppFirst app; // before the world, which needs the application object
    testkit::TerminalWorld world;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
};

void BM_LanguageSwitch(benchmark::State& state) {
    Desk desk;
    bool french = false;
    for (auto _ : state) {
        french = !french;
        menus::chooseLanguage(*desk.window, french ? QStringLiteral("fr") : QStringLiteral("en"));
    }
    setCurrentLocale(QStringLiteral("en"));
}

// The peer: reading and writing back every text the switch touches, without translating.
void BM_LanguageSwitchBareWalk(benchmark::State& state) {
    Desk desk;
    for (auto _ : state) {
        for (QAction* a : desk.window->menuBar()->findChildren<QAction*>())
            a->setText(a->property("i18nEnglish").toString());
        for (ads::CDockWidget* d : desk.window->dockManager()->dockWidgetsMap())
            d->setWindowTitle(d->windowTitle());
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QWidget* child : top->findChildren<QWidget*>())
                child->update();
    }
}

void BM_ThemeSwitch(benchmark::State& state) {
    Desk desk;
    bool light = false;
    for (auto _ : state) {
        light = !light;
        menus::setUiTheme(*desk.window, light, false);
    }
    applyTheme(Theme::Dark);
}

// The peer: visiting every widget and setting its sheet back, as a switch must at least do.
void BM_ThemeSwitchBareWalk(benchmark::State& state) {
    Desk desk;
    for (auto _ : state)
        for (QWidget* widget : QApplication::allWidgets()) {
            const QString sheet = widget->styleSheet();
            benchmark::DoNotOptimize(sheet.size());
            widget->update();
        }
}

} // namespace

BENCHMARK(BM_LanguageSwitch)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LanguageSwitchBareWalk)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ThemeSwitch)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ThemeSwitchBareWalk)->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
