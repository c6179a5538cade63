// Title-bar buttons added late; see TitleBarActions.h.
#include "shell/docks/TitleBarActions.h"

#include <QAction>
#include <QList>

#include <DockAreaTitleBar.h>
#include <DockAreaWidget.h>
#include <DockWidget.h>

namespace quorvane {

void appendTitleBarAction(ads::CDockWidget* dock, QAction* action) {
    if (!dock || !action)
        return;
    QList<QAction*> actions = dock->titleBarActions();
    actions.append(action);
    dock->setTitleBarActions(actions);
    // The buttons the area shows are its current dock's; another dock's appear when it is current.
    ads::CDockAreaWidget* area = dock->dockAreaWidget();
    if (area && area->currentDockWidget() == dock && area->titleBar())
        area->titleBar()->updateDockWidgetActionsButtons();
}

} // namespace quorvane
