// Multi-monitor presets; see MultiMonitorPresets.h.
#include "shell/workspace/MultiMonitorPresets.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>

#include <DockManager.h>
#include <DockWidget.h>
#include <FloatingDockContainer.h>

#include "core/Translation.h"
#include "shell/ShellHost.h"
#include "shell/workspace/WorkspacePresetApply.h"
#include "shell/workspace/WorkspaceSession.h"

namespace quorvane {

namespace {

void mmStatus(ShellHost& w, const QString& text, int ms) {
    if (QStatusBar* bar = w.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->showMessage(text, ms);
}

// The geometry is set before showing, so the window comes up in its place instead of jumping
// there.
void mmShow(ads::CFloatingDockContainer* container, const QRect& rect) {
    container->setGeometry(rect);
    container->show();
    container->raise();
    container->activateWindow();
}

} // namespace

// Built once, on the first call, and kept for the life of the program, so references and pointers
// into the list stay valid. Screens are counted from 0 here, while the descriptions count monitors
// from 1.
const std::vector<MultiMonitorPreset>& multiMonitorPresets() {
    static const std::vector<MultiMonitorPreset> presets{
        {"command-center",
         "Command Center (Multi-Monitor)",
         "The dense cockpit spread across monitors — order flow + execution on monitor 1, world map + macro context "
         "on monitor 2, deep analytics on monitor 3. Each panel a pre-sized detached window (degrades to 1-2 monitors "
         "gracefully).",
         {{"chart", 0, 0, 0, 2, 2},
          {"dom", 0, 1, 0, 2, 2},
          {"tape", 0, 0, 1, 2, 2},
          {"watchlist", 0, 1, 1, 2, 2},
          {"worldMap", 1, 0, 0, 2, 2},
          {"sectorTreemap", 1, 1, 0, 2, 2},
          {"breadth", 1, 0, 1, 2, 2},
          {"news", 1, 1, 1, 2, 2},
          {"macro", 2, 0, 0, 2, 2},
          {"internals", 2, 1, 0, 2, 2},
          {"correlation", 2, 0, 1, 2, 2},
          {"yieldCurve", 2, 1, 1, 2, 2}}},
        {"trifecta",
         "Trading Trifecta",
         "Charts on monitor 1, order-flow on monitor 2, macro on monitor 3",
         {{"chart", 0, 0, 0, 1, 2},
          {"footprint", 0, 0, 1, 1, 2},
          {"dom", 1, 0, 0, 2, 2},
          {"tape", 1, 1, 0, 2, 2},
          {"order-entry", 1, 0, 1, 2, 2},
          {"positions", 1, 1, 1, 2, 2},
          {"macro", 2, 0, 0, 1, 2},
          {"correlation", 2, 0, 1, 1, 2}}},
        {"dual-chart-flow",
         "Dual: Chart + Flow",
         "Chart + Footprint on monitor 1, DOM + T&S + orders on monitor 2",
         {{"chart", 0, 0, 0, 1, 2},
          {"footprint", 0, 0, 1, 1, 2},
          {"dom", 1, 0, 0, 2, 2},
          {"tape", 1, 1, 0, 2, 2},
          {"orders", 1, 0, 1, 2, 2},
          {"positions", 1, 1, 1, 2, 2}}},
    };
    return presets;
}

namespace workspace {

// A screen number in a preset or a pop-out is an index into this list, in the order Qt reports the
// screens.
QList<QRect> connectedScreenAreas() {
    QList<QRect> areas;
    for (QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

// A number outside the list falls back to the primary monitor: with two areas, screen 2 gets the
// primary's rectangle. The fixed rectangle serves only when Qt reports no screen at all.
QRect screenRect(int screen, const QList<QRect>& areas) {
    if (screen >= 0 && screen < areas.size())
        return areas[screen];
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->availableGeometry() : QRect(0, 0, 1280, 800);
}

QRect screenRect(int screen) { return screenRect(screen, connectedScreenAreas()); }

void placeFloatingOnScreen(ads::CFloatingDockContainer* container, int screen, int col, int row, int cols, int rows,
                           const QList<QRect>& areas) {
    // A null container is accepted, so callers can pass on the manager's result unchecked. The
    // count test keeps the divisions below from dividing by zero.
    if (!container || cols < 1 || rows < 1)
        return;
    const QRect area = screenRect(screen, areas);
    const int cellW = area.width() / cols;
    const int cellH = area.height() / rows;
    // Column and row count from 0. In a 2 by 2 grid on a 1920x1040 area starting at (1920, 0),
    // column 1, row 1 gives a 960x520 window at (2880, 520).
    mmShow(container, QRect(area.left() + col * cellW, area.top() + row * cellH, cellW, cellH));
}

// An unknown id or a missing dock manager returns false before anything on the desk has changed.
// Panels the window has no dock for are skipped, and the preset still counts as applied.
bool applyMultiMonitorPreset(ShellHost& window, const QString& id, const QList<QRect>& areas) {
    const MultiMonitorPreset* preset = nullptr;
    for (const MultiMonitorPreset& p : multiMonitorPresets())
        if (id == QLatin1String(p.id)) {
            // Points into the static list, so it stays valid after the loop.
            preset = &p;
            break;
        }
    ads::CDockManager* manager = window.dockManager();
    if (!preset || !manager)
        return false;
    WorkspaceSession& session = WorkspaceSession::of(window);
    // The earlier value is put back at the end instead of false, so a preset applied inside a
    // larger layout operation does not end that operation's flag early. While the flag is set,
    // code that asks whether the desk is settled gets no. A return added between here and the
    // reset must restore it too.
    const bool previous = session.layoutInProgress;
    session.layoutInProgress = true;
    // Has to come before the loop, which opens the preset's own docks again.
    hideAllDocks(window);
    for (const PanelPlacement& p : preset->placements) {
        ads::CDockWidget* dock = window.dockForKey(QString::fromLatin1(p.key));
        if (!dock)
            continue;
        dock->toggleView(true);
        placeFloatingOnScreen(manager->addDockWidgetFloating(dock), p.screen, p.col, p.row, p.cols, p.rows, areas);
    }
    mmStatus(window, tr_("Applied \"%1\" multi-monitor layout").arg(QString::fromUtf8(preset->title)), 3000);
    session.layoutInProgress = previous;
    return true;
}

bool applyMultiMonitorPreset(ShellHost& window, const QString& id) {
    return applyMultiMonitorPreset(window, id, connectedScreenAreas());
}

// Floats the dock in a centred window covering 70% of the monitor's width and height. The dock is
// floated first, so the notice about a missing monitor appears only when a window was really
// opened.
void popOutDockToScreen(ShellHost& window, ads::CDockWidget* dock, int screen, const QList<QRect>& areas) {
    ads::CDockManager* manager = window.dockManager();
    if (!dock || !manager)
        return;
    const int count = int(areas.size());
    ads::CFloatingDockContainer* container = manager->addDockWidgetFloating(dock);
    if (!container)
        return;
    // The same range test as in screenRect, which picks the fallback; the two must agree or the
    // message would not match where the window opens. Screen 2 is reported as monitor 3.
    if (screen < 0 || screen >= count)
        mmStatus(window,
                 tr_("Monitor %1 is no longer connected — opened on the primary display instead.").arg(screen + 1),
                 6000);
    const QRect area = screenRect(screen, areas);
    const int width = int(area.width() * 0.7);
    const int height = int(area.height() * 0.7);
    // Half of the space left over goes on each side: on 1920x1040 the window is 1344x728, set in
    // by 288 and 156 px.
    mmShow(container,
           QRect(area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2, width, height));
}

void popOutDockToScreen(ShellHost& window, ads::CDockWidget* dock, int screen) {
    popOutDockToScreen(window, dock, screen, connectedScreenAreas());
}

} // namespace workspace
} // namespace quorvane
