// The positioning panels in their docks; see PositioningPanels.h. Every dock keeps its window
// when closed. The Reg SHO, short-volume and fails docks publish a clicked row's symbol to
// their link group and carry the group menu; the COT dock follows its group's symbol instead.
#include "panels/positioning/PositioningPanels.h"

#include <DockWidget.h>

#include <QPointer>

#include "panels/filings/ActivistStakesWindow.h"
#include "panels/kit/PanelDocks.h"
#include "shell/BusPanelDock.h"
#include "panels/positioning/CotReportWindow.h"
#include "panels/positioning/FtdWindow.h"
#include "panels/positioning/PutCallRatioWindow.h"
#include "panels/positioning/RegShoWindow.h"
#include "panels/positioning/ShortInterestWindow.h"
#include "panels/positioning/ShortVolumeWindow.h"
#include "shell/AppCore.h"
#include "shell/DockHost.h"
#include "shell/LinkGroupManager.h"

namespace quorvane {

namespace positioning_docks {

// The dock's link group hands its symbol to the table, which pins that root; the selector
// lets the trader pick the group.
QWidget* buildCotReport(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    auto* panel = static_cast<CotReportWindow*>(buildEnginePanelDock<CotReportWindow>(window, dock));
    LinkGroupManager* groups = window.linkGroups();
    QPointer<CotReportWindow> guard(panel);
    relaySymbolToPanel(groups, dock, [guard](const QString& symbol) {
        if (guard)
            guard->setSymbol(symbol);
    });
    installLinkGroupSelector(groups, dock);
    return panel;
}

} // namespace positioning_docks

void registerPositioningPanels(AppCore& core) {
    namespace pd = positioning_docks;
    paneldocks::registerBuilders(core, {
                                           {"activistStakes", &buildEnginePanelDock<ActivistStakesWindow>},
                                           {"regsho", &paneldocks::buildFeedDock<RegShoWindow>},
                                           {"put-call-ratio-panel", &buildEnginePanelDock<PutCallRatioWindow>},
                                           {"cotReport", &pd::buildCotReport},
                                           {"shortVolume", &paneldocks::buildFeedDock<ShortVolumeWindow>},
                                           {"ftd", &paneldocks::buildFeedDock<FtdWindow>},
                                           {"shortInterest", &buildEnginePanelDock<ShortInterestWindow>},
                                       });
}

} // namespace quorvane
