// The scanner and event-feed docks. A feed's row click publishes to the dock's link group
// through the kit's publishRowClicks (panels/kit/PanelDocks.h).
#include "panels/scanners/ScannerDocks.h"

#include <QPointer>
#include <QVariant>

#include <DockWidget.h>

#include "panels/kit/PanelDocks.h"
#include "panels/scanners/BreadthScannerWindow.h"
#include "panels/scanners/CatalystFeedWindow.h"
#include "panels/scanners/CorpActionsFeedWindow.h"
#include "panels/scanners/EarningsCalendarWindow.h"
#include "panels/scanners/FdaCatalystWindow.h"
#include "panels/scanners/HaltsWindow.h"
#include "panels/scanners/IntelScreenWindow.h"
#include "panels/scanners/IpoPipelineWindow.h"
#include "panels/scanners/MacroDashboardWindow.h"
#include "panels/scanners/MarketBoardWindow.h"
#include "panels/scanners/MarketMonitorWindow.h"
#include "panels/scanners/OpexWindow.h"
#include "panels/scanners/PennyScannerWindow.h"
#include "panels/scanners/PreMarketScannerWindow.h"
#include "panels/scanners/PredictionMarketsWindow.h"
#include "panels/scanners/ScannerPanelWindow.h"
#include "panels/scanners/ScannerWindow.h"
#include "panels/scanners/SectorHeatmapWindow.h"
#include "panels/scanners/SectorTreemapWindow.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/LinkGroupManager.h"
#include "shell/ShellHost.h"
#include "shell/commands/ActionTargets.h"
#include "shell/SymbolBus.h"

namespace quorvane {
namespace {

EngineHandle* engineOf(DockHost& window) { return window.core() ? window.core()->engine() : nullptr; }

void installPanel(ads::CDockWidget* dock, QWidget* panel) {
    dock->setWidget(panel, ads::CDockWidget::AutoScrollArea);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
}

using paneldocks::buildFeedDock;
using paneldocks::publishRowClicks;

// The data panels without a click of their own to wire.
template <typename Panel>
QWidget* buildEngineDock(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    auto* panel = new Panel(engineOf(window), dock);
    installPanel(dock, panel);
    return panel;
}

// The panels that set the current symbol themselves.
template <typename Panel>
QWidget* buildSymbolDock(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    auto* panel = new Panel(window.symbolBus(), dock);
    installPanel(dock, panel);
    return panel;
}

// One penny list in its own dock; the dock carries the list's key and title.
QWidget* buildScannerPresetDock(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    auto* panel = new ScannerPanelWindow(engineOf(window), dock->property("presetKey").toString(),
                                         dock->property("presetTitle").toString(), dock);
    installPanel(dock, panel);
    publishRowClicks(window, dock, panel);
    return panel;
}

// The rule-based scanner: a row click sets the current symbol. Its hits reach the toast and the
// cue from the window itself, and the window's alert log when it has one.
QWidget* createScannerDock(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    auto* panel = new ScannerWindow(window.symbolBus(), dock);
    installPanel(dock, panel);
    QPointer<ShellHost> guard(&window.shellWindow());
    QObject::connect(panel, &ScannerWindow::scanHit, window.hostWidget(),
                     [guard](const QString& symbols, const QString& detail) {
                         const ActionTargets* targets = guard ? ActionTargets::find(guard->core()) : nullptr;
                         if (targets && targets->externalAlert)
                             // The detail is the log's English line, the symbols again and the rule's figures
                             // ("HIT  ES  [Chg% >= 2.0%]"): the voice says the symbols and that the scanner hit,
                             // in the desk language.
                             targets->externalAlert(*guard, symbols, detail, QStringLiteral("scanner hit"));
                     });
    return panel;
}

// The heat map reads the proxies' bars from the engine; the window's bar feed keeps them there.
QWidget* buildSectorHeatmapDock(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    auto* panel = new SectorHeatmapWindow(engineOf(window), window.symbolBus(), dock);
    installPanel(dock, panel);
    return panel;
}

QWidget* buildMacroDashboardDock(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    auto* panel = new MacroDashboardWindow(engineOf(window), window.symbolBus(), dock);
    installPanel(dock, panel);
    return panel;
}

// The board's followed name becomes the application's current symbol; workspace presets pick
// its board through openOnPreset.
QWidget* buildMarketBoardDock(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    auto* panel = new MarketBoardWindow(engineOf(window), dock);
    installPanel(dock, panel);
    if (SymbolBus* bus = window.symbolBus())
        QObject::connect(panel, &MarketBoardWindow::symbolActivated, bus, &SymbolBus::setSymbol);
    return panel;
}

} // namespace

void registerScanners(AppCore& core) {
    // Keyed as the panel rows name their builders: the log key where a row has one.
    DockBuilders& builders = core.dockBuilders();
    builders.set(QStringLiteral("halts"), &buildFeedDock<HaltsWindow>);
    builders.set(QStringLiteral("catalystFeed"), &buildFeedDock<CatalystFeedWindow>);
    builders.set(QStringLiteral("corpActionsFeed"), &buildFeedDock<CorpActionsFeedWindow>);
    builders.set(QStringLiteral("ipoPipeline"), &buildFeedDock<IpoPipelineWindow>);
    builders.set(QStringLiteral("intelScreen"), &buildFeedDock<IntelScreenWindow>);
    builders.set(QStringLiteral("pennyScanner"), &buildFeedDock<PennyScannerWindow>);
    builders.set(QStringLiteral("fdaCatalyst"), &buildEngineDock<FdaCatalystWindow>);
    builders.set(QStringLiteral("predictionMarkets"), &buildEngineDock<PredictionMarketsWindow>);
    builders.set(QStringLiteral("opex"), &buildEngineDock<OpexWindow>);
    builders.set(QStringLiteral("preMarketScanner"), &buildSymbolDock<PreMarketScannerWindow>);
    builders.set(QStringLiteral("earningsCalendar"), &buildSymbolDock<EarningsCalendarWindow>);
    builders.set(QStringLiteral("scannerPreset"), &buildScannerPresetDock);
    builders.set(QStringLiteral("scanner"), &createScannerDock);
    builders.set(QStringLiteral("breadthScanner"), &buildSymbolDock<BreadthScannerWindow>);
    builders.set(QStringLiteral("sectorHeatmap"), &buildSectorHeatmapDock);
    builders.set(QStringLiteral("sectorTreemap"), &buildSymbolDock<SectorTreemapWindow>);
    builders.set(QStringLiteral("macroDashboard"), &buildMacroDashboardDock);
    builders.set(QStringLiteral("marketBoard"), &buildMarketBoardDock);
    builders.set(QStringLiteral("marketMonitor"), &buildEngineDock<MarketMonitorWindow>);
}

} // namespace quorvane
