#include "shell/workspace/DeskPlacement.h"

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRect>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>

#include <algorithm>

#include "shell/ShellHost.h"
#include "shell/docks/PanelDocks.h"
#include "shell/workspace/WorkspaceSession.h"

namespace quorvane {

bool deskSettled(const ShellHost& window) {
    if (!window.isVisible())
        return false;
    const WorkspaceSession* session = WorkspaceSession::find(window);
    return session && session->restoreSettledSaid && !session->layoutInProgress && !session->restoringImport;
}

namespace {

// Marks a dock whose column is already kept as wide as its panel when it is shown.
const char* const kColumnRoomWired = "quorvane_columnRoomWired";

// Marks a dock the trader closed once the desk was laid out.
const char* const kClosedByTrader = "quorvane_closedByTrader";

// The width below which a widget's layout cuts it, as a splitter or a scroll area reads it.
int drLeastWidth(const QWidget* w) {
    if (w->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
        return w->minimumWidth();
    return std::max(w->minimumWidth(), w->minimumSizeHint().width());
}

// Widens the docked column that shows `dock` by what its panel lacks, from the horizontal
// splitters it stands in, nearest first; each column beside it gives from the widest down, never
// below its own least width.
void drGiveColumnRoom(const ads::CDockManager& manager, ads::CDockWidget& dock) {
    QWidget* body = dock.widget();
    ads::CDockAreaWidget* area = dock.dockAreaWidget();
    if (!body || !area || dock.isClosed() || !dock.isCurrentTab() || area->dockContainer() != &manager)
        return;
    const QScrollArea* scroll = nullptr;
    for (QWidget* p = body->parentWidget(); p && p != &dock && !scroll; p = p->parentWidget())
        scroll = qobject_cast<QScrollArea*>(p);
    // A body built a moment ago (a panel the desk kept out of sight, shown for the first time)
    // stands in a scroll area not shown yet, whose viewport still has the placeholder's width:
    // the room read from it was given again by each call (the Market Clock's column went from
    // 346 to 750 px). Until the scroll area shows, the dock's own width is the room.
    const int room = !scroll                ? body->width()
                     : scroll->isVisible() ? scroll->viewport()->width()
                                           : dock.width() - 2 * scroll->frameWidth();
    int missing = drLeastWidth(body) - room;
    QWidget* child = area;
    for (QWidget* p = area->parentWidget(); missing > 0 && p && child != &manager; child = p, p = p->parentWidget()) {
        auto* split = qobject_cast<QSplitter*>(p);
        if (!split || split->orientation() != Qt::Horizontal || split->count() < 2)
            continue;
        QList<int> sizes = split->sizes();
        const int at = split->indexOf(child);
        QList<int> others;
        for (int i = 0; i < split->count(); ++i)
            if (i != at && sizes[i] > 0 && !split->widget(i)->isHidden())
                others << i;
        std::sort(others.begin(), others.end(), [&sizes](int a, int b) { return sizes[a] > sizes[b]; });
        int given = 0;
        for (int i : others) {
            const int spare = std::max(0, sizes[i] - drLeastWidth(split->widget(i)));
            const int take = std::min(spare, missing - given);
            sizes[i] -= take;
            given += take;
        }
        if (given == 0)
            continue;
        sizes[at] += given;
        missing -= given;
        split->setSizes(sizes);
    }
}

} // namespace

void keepOpenedPanelsWhole(ShellHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return;
    // Read once the event loop has laid the new column out: until then its width is the
    // docking library's first guess.
    const auto giveSoon = [win = &window, d = QPointer<ads::CDockWidget>(dock)] {
        if (!deskSettled(*win))
            return;
        QTimer::singleShot(0, d, [win, d] {
            if (d && win->dockManager() && deskSettled(*win))
                drGiveColumnRoom(*win->dockManager(), *d);
        });
    };
    giveSoon();
    if (dock->property(kColumnRoomWired).toBool())
        return;
    dock->setProperty(kColumnRoomWired, true);
    // A closed panel shown again comes back in the column it left, at whatever width it has now.
    QObject::connect(dock, &ads::CDockWidget::viewToggled, &window, [giveSoon, win = &window, dock](bool shown) {
        // A panel closed on the laid-out desk was closed by the trader (the opening layout and
        // the presets close theirs while the desk is being built): its place is kept for it.
        dock->setProperty(kClosedByTrader, !shown && deskSettled(*win));
        if (shown)
            giveSoon();
    });
}

namespace {

// Marks a dock that was opened as a column of its own at a side of a laid-out desk.
const char* const kOpenedAside = "quorvane_openedAside";

// The column a dock opened aside into, on the dock and on that column alike. A dock the trader
// drags out of it (to another column, afloat) stands in an area without the same mark, and the
// column it now stands in is the trader's own arrangement: no new side panel is laid over it. The
// docking library takes a tab that is not in front out of its area's widgets while it is behind,
// so where a dock stands is read from its area, not from its parent.
const char* const kAsideColumn = "quorvane_asideColumn";

bool drStandsWhereItOpened(const ads::CDockWidget* dock) {
    const ads::CDockAreaWidget* column = dock->dockAreaWidget();
    const QVariant mark = dock->property(kAsideColumn);
    return column && mark.isValid() && column->property(kAsideColumn) == mark;
}

// Marks the dock, which stands where it opened, as opened aside at that side, in its column.
void drMarkAside(ads::CDockWidget* dock, ads::DockWidgetArea area) {
    static int columns = 0;
    ads::CDockAreaWidget* column = dock->dockAreaWidget();
    if (!column)
        return;
    if (!column->property(kAsideColumn).isValid())
        column->setProperty(kAsideColumn, ++columns);
    dock->setProperty(kAsideColumn, column->property(kAsideColumn));
    dock->setProperty(kOpenedAside, int(area));
}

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
                return drStandsWhereItOpened(d) && d->property(kOpenedAside).toInt() == int(area);
            }))
            return column;
    }
    return nullptr;
}

} // namespace

bool takeOffHiddenArea(ShellHost& window, ads::CDockWidget* dock) {
    ads::CDockManager* manager = window.dockManager();
    if (!manager || !dock || !dock->isClosed() || !deskSettled(window) || dock->property(kClosedByTrader).toBool())
        return false;
    const ads::CDockAreaWidget* area = dock->dockAreaWidget();
    if (area && area->openDockWidgetsCount() > 0)
        return false;
    if (area)
        manager->removeDockWidget(dock);
    return true;
}

void addDockOnDesk(ShellHost& window, ads::DockWidgetArea area, ads::CDockWidget* dock) {
    ads::CDockManager* manager = window.dockManager();
    if (!manager || !dock)
        return;
    if (area == ads::CenterDockWidgetArea && deskSettled(window)) {
        if (PanelDocks* docks = window.panelDocks()) {
            docks->openOnDemandPanel(dock);
            return;
        }
    }
    if (area != ads::CenterDockWidgetArea && area != ads::NoDockWidgetArea && deskSettled(window)) {
        // Side panels opened one after another share the column the first one opened as tabs,
        // the newest in front: each a column of its own took a slice of the desk's width (four
        // from the View menu left each under 180 px of a 1400 px window, behind a sideways
        // scroll) and narrowed the desk's own panels with every one.
        if (ads::CDockAreaWidget* column = drOpenedSideColumn(*manager, area))
            manager->addDockWidgetTabToArea(dock, column);
        else
            manager->addDockWidget(area, dock);
        drMarkAside(dock, area);
        return;
    }
    manager->addDockWidget(area, dock);
}

QString openedAsideMarks(const ShellHost& window) {
    QJsonObject marks;
    if (const ads::CDockManager* manager = window.dockManager())
        for (const ads::CDockWidget* dock : manager->dockWidgetsMap())
            if (drStandsWhereItOpened(dock) && !dock->objectName().isEmpty())
                marks.insert(dock->objectName(), dock->property(kOpenedAside).toInt());
    return QString::fromUtf8(QJsonDocument(marks).toJson(QJsonDocument::Compact));
}

void restoreOpenedAsideMarks(ShellHost& window, const QString& marks) {
    ads::CDockManager* manager = window.dockManager();
    if (!manager)
        return;
    // The saved state laid out its own columns: the marks of this session's layout are gone.
    for (ads::CDockWidget* dock : manager->dockWidgetsMap()) {
        dock->setProperty(kOpenedAside, QVariant());
        dock->setProperty(kAsideColumn, QVariant());
    }
    const QJsonObject stored = QJsonDocument::fromJson(marks.toUtf8()).object();
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        const int side = it.value().toInt(-1);
        if (side != ads::LeftDockWidgetArea && side != ads::RightDockWidgetArea && side != ads::TopDockWidgetArea &&
            side != ads::BottomDockWidgetArea)
            continue;
        if (ads::CDockWidget* dock = manager->findDockWidget(it.key()))
            drMarkAside(dock, ads::DockWidgetArea(side));
    }
}

} // namespace quorvane
