/*
 * Places a new dock on the desk and then shares out the splitter it landed in. On a settled desk
 * addDockOnDesk hands a centre panel to PanelDocks and stops there. Otherwise the dock manager
 * places the dock and giveNewDockRoom runs after it, because it works on the area that placing
 * gives the dock. Both ask the window's WorkspaceSession whether the desk is settled, so during a
 * build the dock is placed and no sizes change.
 */
#include "shell/workspace/DockRoom.h"

#include <QList>
#include <QSplitter>

#include <algorithm>
#include <numeric>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include "shell/ShellHost.h"
#include "shell/docks/PanelDocks.h"
#include "shell/workspace/WorkspaceSession.h"

namespace quorvane {

namespace {

constexpr double kNewAreaShare = 1.0 / 3.0;
constexpr int kNewAreaMostPx = 320;

bool drDeskSettled(const ShellHost& window) {
    if (!window.isVisible())
        return false;
    // A window that has no session yet counts as unsettled.
    const WorkspaceSession* session = WorkspaceSession::find(window);
    return session && session->restoreSettledSaid && !session->layoutInProgress && !session->restoringImport;
}

} // namespace

void giveNewDockRoom(ShellHost& window, ads::CDockWidget* dock) {
    ads::CDockAreaWidget* area = dock ? dock->dockAreaWidget() : nullptr;
    if (!area || dock->isFloating() || area->dockWidgetsCount() != 1 || !drDeskSettled(window))
        return;
    auto* splitter = qobject_cast<QSplitter*>(area->parentWidget());
    const int index = splitter ? splitter->indexOf(area) : -1;
    if (index < 0)
        return;
    // The sizes as the splitter will lay them out with the new area in it.
    splitter->refresh();
    QList<int> sizes = splitter->sizes();
    int shown = 0;
    for (int i = 0; i < splitter->count(); ++i)
        shown += splitter->widget(i)->isVisibleTo(splitter) ? 1 : 0;
    const int total = std::accumulate(sizes.cbegin(), sizes.cend(), 0);
    if (shown < 2 || total <= 0)
        return;
    // In 900 px the area wants 300; in 1200 px a third would be 400, so the cap makes it 320.
    const int want = std::min(int(kNewAreaShare * total), kNewAreaMostPx);
    const int others = total - sizes[index];
    if (sizes[index] >= want || others <= 0)
        return;
    const int deficit = want - sizes[index];
    int taken = 0;
    int largest = -1;
    // Sizes 600, 258 and a new 42 lack 258: the neighbours give 180 and 77, and the missing 1
    // comes off the larger, leaving 419, 181 and 300. A hidden neighbour of size 0 gives nothing.
    for (int i = 0; i < int(sizes.size()); ++i) {
        if (i == index)
            continue;
        const int share = int(qint64(deficit) * sizes[i] / others);
        sizes[i] -= share;
        taken += share;
        if (largest < 0 || sizes[i] > sizes[largest])
            largest = i;
    }
    // What the rounding left comes off the largest neighbour.
    if (largest >= 0)
        sizes[largest] -= deficit - taken;
    sizes[index] = want;
    splitter->setSizes(sizes);
}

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
    giveNewDockRoom(window, dock);
}

} // namespace quorvane
