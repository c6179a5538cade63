// The dock builders of the macro desk's window panels; see MacroPanels.h. The dock keeps its
// panel when closed, so reopening shows the same panel with its state.
#include "panels/macro/MacroPanels.h"

#include "panels/kit/PanelDocks.h"
#include "shell/BusPanelDock.h"
#include "panels/macro/HousingWindow.h"
#include "panels/macro/MetricsPanelWindow.h"
#include "shell/DockHost.h"

namespace quorvane {

namespace {

// One list panel's registration. The strings are literals, so the pointers in the copy that each
// builder captures stay valid after registerMacroPanels returns.
struct MetricsList {
    const char* key;
    const char* path;
    const char* header;
    int refreshMs;
};

// Intervals are in milliseconds: 3600000 is one hour, 10800000 three, 21600000 six. A further list
// panel of the same kind needs only a row here, with a key of its own.
constexpr MetricsList kLists[] = {
    {"energy", "/api/panels/energy", "ENERGY INVENTORIES", 3600000},
    {"recession", "/api/panels/recession", "RECESSION WATCH", 10800000},
    {"mmfMonitor", "/api/panels/mmf-monitor", "MONEY MARKET FUNDS", 21600000},
    {"federalDebtCost", "/api/panels/federal-debt-cost", "FEDERAL DEBT COST", 3600000},
};

} // namespace

void registerMacroPanels(AppCore& core) {
    for (const MetricsList& list : kLists)
        paneldocks::registerBuilders(
            core, {{list.key, [list](DockHost& window, ads::CDockWidget* dock) -> QWidget* {
                        // Without a dock there is nothing to hold or own the panel, so none is
                        // built.
                        if (!dock)
                            return nullptr;
                        AppCore* c = window.core();
                        // The dock is passed as the Qt parent and so owns the panel. A window
                        // without a core gives the panel a null engine.
                        auto* panel = new MetricsPanelWindow(c ? c->engine() : nullptr, QLatin1String(list.path),
                                                             QLatin1String(list.header), list.refreshMs, dock);
                        dock->setWidget(panel);
                        dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
                        return panel;
                    }}});
    paneldocks::registerBuilders(core, {{"housing", &buildEnginePanelDock<HousingWindow>}});
}

} // namespace quorvane
