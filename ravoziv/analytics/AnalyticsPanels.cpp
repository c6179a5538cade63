// The dock builders of the portfolio risk views and the local analytics; see AnalyticsPanels.h.
#include "analytics/AnalyticsPanels.h"

#include <DockWidget.h>

#include <QLineEdit>
#include <QPointer>
#include <QStatusBar>
#include <QString>

#include "analytics/AggregateGreeksWindow.h"
#include "analytics/BetaDeltaWindow.h"
#include "analytics/ConcentrationRiskWindow.h"
#include "analytics/GreeksSlideWindow.h"
#include "analytics/OptionsPayoffWindow.h"
#include "analytics/RiskParityWindow.h"
#include "analytics/SlippageAnalyzerWindow.h"
#include "analytics/StatArbScannerWindow.h"
#include "analytics/TodHeatmapWindow.h"
#include "analytics/BetaTrackerWindow.h"
#include "analytics/WalkForwardWindow.h"
#include "core/Translation.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/ShellHost.h"
#include "shell/feeds/PanelBarFeed.h"
#include "shell/feeds/WindowFeeds.h"
#include "data/feeds/BarFeed.h"
#include "desk/SpreadChartWindow.h"
#include "trading/panels/PositionsWindow.h"
#include "trading/paper/PaperDesk.h"

namespace quorvane {

namespace {

// Each builder ends in this call, which puts the panel in the dock and returns the same pointer.
// The QWidget* return type gives the table's lambdas and the named builders one signature, Build.
QWidget* keep(ads::CDockWidget* dock, QWidget* panel) {
    dock->setWidget(panel);
    return panel;
}

using Build = QWidget* (*)(DockHost& window, ads::CDockWidget* dock);

// Build is a plain function pointer, so a lambda in the table converts to it only while it
// captures nothing. What a builder needs has to come from its two arguments.
struct AnalyticsDock {
    const char* key;
    Build build;
};

// Both helpers give null when the window has no core, and the builders pass that on unchecked. A
// window made here has to accept a null engine or bus, as BetaTrackerWindow does by testing its
// bus on a click.
EngineHandle* engineOf(DockHost& window) { return window.core() ? window.core()->engine() : nullptr; }
SymbolBus* busOf(DockHost& window) { return window.core() ? window.core()->symbolBus() : nullptr; }

// The windows that read the engine's bars of symbols the trader types or the window names ask
// the window's bar feed for them, as the quant windows do: a typed basket or leg is fetched like
// a chosen one, and the window runs again when its bars land.
QStringList statArbLegs() {
    // The pairs are flattened in order, and a symbol that is a leg of two pairs is listed twice.
    QStringList legs;
    for (const auto& [a, b] : StatArbScannerWindow::pairs())
        legs << a << b;
    return legs;
}

// The list is taken by value because BetaTrackerWindow::symbols() returns a shared static list, so
// the prepend changes only the copy. The benchmark has to be asked for as well: without its bars
// the tracker has no rows at all.
QStringList withBenchmark(QStringList symbols) {
    symbols.prepend(QString::fromLatin1(BetaTrackerWindow::kBenchmark));
    return symbols;
}

QWidget* buildStatArb(DockHost& dockHost, ads::CDockWidget* dock) {
    ShellHost& window = dockHost.shellWindow();
    auto* scanner = new StatArbScannerWindow(engineOf(window), dock);
    askBarFeedFor(window, scanner, &statArbLegs, [scanner] {
        scanner->recompute();
        scanner->update();
    });
    // The connection ends with the scanner, its context object, but nothing there ties it to the
    // shell window's life. The QPointer turns null when the window is destroyed, and the slot then
    // returns.
    QPointer<ShellHost> owner(&window);
    QObject::connect(scanner, &StatArbScannerWindow::pairSelected, scanner,
                     [owner](const QString& a, const QString& b) {
                         if (!owner)
                             return;
                         // The chart takes the clicked pair, not whatever legs it was last given.
                         ads::CDockWidget* chartDock = owner->openPanel(QStringLiteral("spreadChart"));
                         // The chart is looked up inside the dock just opened, and its legs are
                         // set only when both the dock and the chart exist.
                         if (auto* chart = chartDock ? chartDock->findChild<SpreadChartWindow*>() : nullptr) {
                             chart->symbolA()->setText(a);
                             chart->symbolB()->setText(b);
                         }
                         owner->statusBar()->showMessage(tr_("Spread Chart: %1/%2").arg(a, b), 4000);
                     });
    return keep(dock, scanner);
}

QWidget* buildRiskParity(DockHost& dockHost, ads::CDockWidget* dock) {
    ShellHost& window = dockHost.shellWindow();
    auto* parity = new RiskParityWindow(engineOf(window), dock);
    // The basket is passed as a function, not as a list copied at build time, so symbols the
    // trader types later can be read from it.
    askBarFeedFor(
        window, parity, [parity] { return parity->basket(); },
        [parity] {
            parity->recompute();
            parity->markContentDirty();
        });
    return keep(dock, parity);
}

QWidget* buildBetaTracker(DockHost& dockHost, ads::CDockWidget* dock) {
    ShellHost& window = dockHost.shellWindow();
    auto* tracker = new BetaTrackerWindow(engineOf(window), busOf(window), dock);
    askBarFeedFor(
        window, tracker, [] { return withBenchmark(BetaTrackerWindow::symbols()); },
        [tracker] {
            // The tracker's recompute() refills its rows without asking for a repaint, so update()
            // has to follow it.
            tracker->recompute();
            tracker->update();
        });
    return keep(dock, tracker);
}

// A walk-forward opened before its symbol's bars were loaded runs when they arrive; results it
// already shows are replaced only by the trader's run or a symbol change.
QWidget* buildWalkForward(DockHost& dockHost, ads::CDockWidget* dock) {
    ShellHost& window = dockHost.shellWindow();
    auto* wf = new WalkForwardWindow(engineOf(window), busOf(window), dock);
    // With no feeds or no bar feed the window is still built; it just isn't run again when bars
    // arrive.
    if (WindowFeeds* feeds = WindowFeeds::of(&window); feeds && feeds->barFeed())
        QObject::connect(feeds->barFeed(), &BarFeed::barsIngested, wf, [wf](const QString& symbol, int) {
            const WalkForwardStatsPanel::Agg& agg = wf->statsPanel()->agg;
            // Results count only for the symbol they were made from. With AAPL results held and
            // the window on MSFT, arriving MSFT bars start a run; once MSFT results are in,
            // further MSFT bars change nothing.
            if (symbol == wf->symbol() && !(agg.hasResults && agg.symbol == symbol))
                wf->recompute();
        });
    return keep(dock, wf);
}

// The four views of the open book call positionsModelOf, so building one of them can open the
// positions panel first.
const AnalyticsDock kDocks[] = {
    {"optionsPayoff", [](DockHost&, ads::CDockWidget* dock) { return keep(dock, new OptionsPayoffWindow(dock)); }},
    {"greeksSlide",
     [](DockHost& dockHost, ads::CDockWidget* dock) {
         ShellHost& w = dockHost.shellWindow();
         return keep(dock, new GreeksSlideWindow(positionsModelOf(w), dock));
     }},
    {"aggregateGreeks",
     [](DockHost& dockHost, ads::CDockWidget* dock) {
         ShellHost& w = dockHost.shellWindow();
         return keep(dock, new AggregateGreeksWindow(positionsModelOf(w), dock));
     }},
    {"betaDelta",
     [](DockHost& dockHost, ads::CDockWidget* dock) {
         ShellHost& w = dockHost.shellWindow();
         return keep(dock, new BetaDeltaWindow(engineOf(w), positionsModelOf(w), dock));
     }},
    {"concentrationRisk",
     [](DockHost& dockHost, ads::CDockWidget* dock) {
         ShellHost& w = dockHost.shellWindow();
         return keep(dock, new ConcentrationRiskWindow(positionsModelOf(w), dock));
     }},
    {"statArb", &buildStatArb},
    {"walkForward", &buildWalkForward},
    {"todHeatmap", [](DockHost&, ads::CDockWidget* dock) { return keep(dock, new TodHeatmapWindow(dock)); }},
    {"betaTracker", &buildBetaTracker},
    {"slippageAnalyzer",
     [](DockHost&, ads::CDockWidget* dock) { return keep(dock, new SlippageAnalyzerWindow(dock)); }},
    {"riskParity", &buildRiskParity},
};

} // namespace

// The positions window is asked for again after openPanel, since opening may not have produced
// one. Callers have to handle null.
PositionsModel* positionsModelOf(ShellHost& window) {
    PaperDesk& desk = PaperDesk::ensure(window);
    if (!desk.positionsWindow())
        window.openPanel(QStringLiteral("positions"));
    return desk.positionsWindow() ? desk.positionsWindow()->model() : nullptr;
}

void registerAnalytics(AppCore& core) {
    for (const AnalyticsDock& d : kDocks) {
        // The pointer is copied into the lambda, which is called long after this loop. The lambda
        // also answers a null dock with null before a builder runs, because keep() uses the dock
        // without a test.
        const Build build = d.build;
        core.dockBuilders().set(QString::fromLatin1(d.key),
                                [build](DockHost& window, ads::CDockWidget* dock) -> QWidget* {
                                    return dock ? build(window, dock) : nullptr;
                                });
    }
}

} // namespace quorvane
