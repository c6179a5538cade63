#include "shell/workspace/DeskPlacement.h"

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include <QRect>

#include <algorithm>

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

// Marks a dock that was opened as a column of its own at a side of a laid-out desk.
const char* const kOpenedAside = "quorvane_openedAside";

// The column an earlier side panel opened at this side of the desk: one area standing alone
// along the whole of that edge, holding only panels opened there. A column the desk itself laid
// out (the ladder's, the chart's) is never taken.
ads::CDockAreaWidget* drOpenedSideColumn(ads::CDockManager& manager, ads::DockWidgetArea area) {
    // A right-to-left desk lays its right area out along its left edge, as it mirrors the rest.
    ads::DockWidgetArea edge = area;
    if (manager.layoutDirection() == Qt::RightToLeft && area == ads::RightDockWidgetArea)
        edge = ads::LeftDockWidgetArea;
    else if (manager.layoutDirection() == Qt::RightToLeft && area == ads::LeftDockWidgetArea)
        edge = ads::RightDockWidgetArea;
    const QRect desk = manager.rect();
    for (ads::CDockAreaWidget* column : manager.openedDockAreas()) {
        const QRect at(column->mapTo(&manager, QPoint(0, 0)), column->size());
        const bool upright = edge == ads::RightDockWidgetArea || edge == ads::LeftDockWidgetArea;
        const bool alongEdge = upright ? at.top() <= desk.top() + 1 && at.bottom() >= desk.bottom() - 1
                                       : at.left() <= desk.left() + 1 && at.right() >= desk.right() - 1;
        const bool atEdge = (edge == ads::RightDockWidgetArea && at.right() >= desk.right() - 1) ||
                            (edge == ads::LeftDockWidgetArea && at.left() <= desk.left() + 1) ||
                            (edge == ads::BottomDockWidgetArea && at.bottom() >= desk.bottom() - 1) ||
                            (edge == ads::TopDockWidgetArea && at.top() <= desk.top() + 1);
        if (!alongEdge || !atEdge)
            continue;
        const QList<ads::CDockWidget*> held = column->openedDockWidgets();
        if (!held.isEmpty() && std::all_of(held.cbegin(), held.cend(), [area](const ads::CDockWidget* d) {
                return d->property(kOpenedAside).toInt() == int(area);
            }))
            return column;
    }
    return nullptr;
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
    if (area != ads::CenterDockWidgetArea && area != ads::NoDockWidgetArea && drDeskSettled(window)) {
        // Side panels opened one after another share the column the first one opened as tabs,
        // the newest in front: each a column of its own took a slice of the desk's width (four
        // from the View menu left each under 180 px of a 1400 px window, behind a sideways
        // scroll) and narrowed the desk's own panels with every one.
        dock->setProperty(kOpenedAside, int(area));
        if (ads::CDockAreaWidget* column = drOpenedSideColumn(*manager, area)) {
            manager->addDockWidgetTabToArea(dock, column);
            return;
        }
    }
    manager->addDockWidget(area, dock);
}

} // namespace quorvane
