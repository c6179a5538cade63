// The briefing panels' registration; see BriefingPanels.h. Each dock keeps its panel when
// closed, so reopening shows the same panel with its state.
#include "briefing/BriefingPanels.h"

#include <DockWidget.h>

#include <QPointer>

#include "briefing/CorrelationNetworkWindow.h"
#include "briefing/DailyBriefingWindow.h"
#include "briefing/MarketInternalsWindow.h"
#include "briefing/MorningPacketDayWatch.h"
#include "briefing/MorningPacketWindow.h"
#include "briefing/NewsAlerterWindow.h"
#include "briefing/SymbolProfileWindow.h"
#include "briefing/TradeIdeaWindow.h"
#include "briefing/VolSurface3DWindow.h"
#include "briefing/WatchlistFilterWindow.h"
#include "briefing/YieldSpreadWindow.h"
#include "levels/alerts/AlertsWiring.h"
#include "shell/AppCore.h"
#include "shell/BusPanelDock.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "trading/paper/PaperDesk.h"

namespace quorvane {

// A named namespace: the group builds in unity batches, where helpers of one file meet another's.
namespace briefing_docks {

QWidget* keepInDock(ads::CDockWidget* dock, QWidget* panel) {
    dock->setWidget(panel);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    return panel;
}

QWidget* buildMorningPacket(DockHost& dockHost, ads::CDockWidget* dock) {
    ShellHost& window = dockHost.shellWindow();
    if (!dock)
        return nullptr;
    AppCore* core = window.core();
    AlertsWiring* alerts = AlertsWiring::of(window);
    auto* packet =
        new MorningPacketWindow(core ? core->engine() : nullptr, &PaperDesk::ensure(window).ensurePaperEngine(),
                                alerts ? alerts->model() : nullptr, dock);
    // An alerts panel made later hands its model to the packet.
    if (alerts) {
        QPointer<MorningPacketWindow> guard(packet);
        QObject::connect(alerts, &AlertsWiring::alertsWindowCreated, packet, [guard, alerts](AlertsWindow*) {
            if (guard)
                guard->setAlertsModel(alerts->model());
        });
    }
    return keepInDock(dock, packet);
}

} // namespace briefing_docks
using namespace briefing_docks;

void registerBriefingPanels(AppCore& core) {
    DockBuilders& builders = core.dockBuilders();
    builders.set(QStringLiteral("morningPacket"), &buildMorningPacket);
    builders.set(QStringLiteral("dailyBriefing"), &buildEnginePanelDock<DailyBriefingWindow>);
    builders.set(QStringLiteral("tradeIdea"), &buildBusPanelDock<TradeIdeaWindow>);
    builders.set(QStringLiteral("marketInternals"), &buildPlainPanelDock<MarketInternalsWindow>);
    builders.set(QStringLiteral("newsAlerter"), &buildPlainPanelDock<NewsAlerterWindow>);
    builders.set(QStringLiteral("symbolProfile"), &buildBusPanelDock<SymbolProfileWindow>);
    builders.set(QStringLiteral("yieldSpread"), &buildEnginePanelDock<YieldSpreadWindow>);
    builders.set(QStringLiteral("volSurface3D"), &buildBusPanelDock<VolSurface3DWindow>);
    builders.set(QStringLiteral("corrNet"), &buildEnginePanelDock<CorrelationNetworkWindow>);
    builders.set(QStringLiteral("watchlistFilter"), &buildBusPanelDock<WatchlistFilterWindow>);
    // The packet opens itself once each weekday: at the restore, on top of what it placed, and
    // in a terminal left running when the local date turns.
    core.tables().restore.fill(RestoreStep::MorningPacket,
                               [](ShellHost& w) { MorningPacketDayWatch::ensure(w).atRestore(); });
    core.tables().quickStats.fill(QuickStatsStep::MorningPacket,
                                  [](ShellHost& w) { MorningPacketDayWatch::ensure(w).onTick(); });
}

} // namespace quorvane
