// The trading panels a fresh window opens with, before the stored workspace is laid over them:
// the market clock on the right with the order ticket as its tab, the watchlist on the left,
// and the positions at the bottom with the account as its tab.
#include "trading/panels/InitialTradingPanels.h"

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include "shell/AppCore.h"
#include "shell/PanelCatalog.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/docks/KeyedDocks.h"

namespace quorvane {

namespace {

// The panel's dock when this call made it (a dock that already exists is reused and left where
// it is), else null.
ads::CDockWidget* newInitialDock(ShellHost& w, const char* key) {
    const PanelRow* row = w.core()->panels().find(QLatin1String(key));
    if (!row || !w.keyedDocks() || !w.dockManager())
        return nullptr;
    bool created = false;
    ads::CDockWidget* dock = w.keyedDocks()->ensureSlot(*row, &created);
    return created ? dock : nullptr;
}

ads::CDockAreaWidget* initialAreaOf(ShellHost& w, const char* key) {
    const PanelRow* row = w.core()->panels().find(QLatin1String(key));
    ads::CDockWidget* dock = row && w.keyedDocks() ? w.keyedDocks()->dock(*row) : nullptr;
    return dock ? dock->dockAreaWidget() : nullptr;
}

// On its own side, or as a tab of the anchor's area when the anchor is docked.
void placeInitialPanel(ShellHost& w, const char* key, ads::DockWidgetArea side, const char* anchor = nullptr) {
    ads::CDockWidget* dock = newInitialDock(w, key);
    if (!dock)
        return;
    if (ads::CDockAreaWidget* area = anchor ? initialAreaOf(w, anchor) : nullptr)
        w.dockManager()->addDockWidgetTabToArea(dock, area);
    else
        w.dockManager()->addDockWidget(side, dock);
}

} // namespace

void registerInitialTradingPanels(AppCore& core) {
    ShellTables& t = core.tables();
    using W = ShellHost;
    t.initialPanels.fill(InitialPanel::MarketClock,
                         [](W& w) { placeInitialPanel(w, "marketClock", ads::RightDockWidgetArea); });
    t.initialPanels.fill(InitialPanel::Watchlist,
                         [](W& w) { placeInitialPanel(w, "watchlist", ads::LeftDockWidgetArea); });
    t.initialPanels.fill(InitialPanel::OrderEntry,
                         [](W& w) { placeInitialPanel(w, "orderEntry", ads::RightDockWidgetArea, "marketClock"); });
    t.initialPanels.fill(InitialPanel::Positions,
                         [](W& w) { placeInitialPanel(w, "positions", ads::BottomDockWidgetArea); });
    t.initialPanels.fill(InitialPanel::Account,
                         [](W& w) { placeInitialPanel(w, "account", ads::BottomDockWidgetArea, "positions"); });
}

} // namespace quorvane
