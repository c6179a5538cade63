#include "shell/workspace/DeskPlacement.h"

#include <DockManager.h>
#include <DockWidget.h>

#include "shell/ShellHost.h"
#include "shell/docks/PanelDocks.h"
#include "shell/workspace/WorkspaceSession.h"

namespace quorvane {

namespace {

bool drDeskSettled(const ShellHost& window) {
    if (!window.isVisible())
        return false;
    const WorkspaceSession* session = WorkspaceSession::find(window);
    return session && session->restoreSettledSaid && !session->layoutInProgress && !session->restoringImport;
}

} // namespace

void addDockOnDesk(ShellHost& window, ads::DockWidgetArea area, ads::CDockWidget* dock) {
    ads::CDockManager* manager = window.dockManager();
    if (!manager || !dock)
        return;
    if (area == ads::CenterDockWidgetArea && drDeskSettled(window)) {
        if (PanelDocks* docks = window.panelDocks()) {
            docks->openOnDemandPanel(dock);
            return;
        }
    }
    manager->addDockWidget(area, dock);
}

} // namespace quorvane
