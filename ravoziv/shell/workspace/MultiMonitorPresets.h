// Multi-monitor presets: a fixed set of panels, each floated in a window of its own and given
// one cell of a grid over its screen's available area; popping one dock out onto a screen; and
// the screen-area lookup behind both. The screens are the connected ones, or a list injected
// as available areas (index 0 is the primary's stand-in when no index fits).
#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <vector>

namespace ads {
class CDockWidget;
class CFloatingDockContainer;
} // namespace ads

namespace quorvane {

class ShellHost;

struct PanelPlacement {
    const char* key;
    int screen;
    int col;
    int row;
    int cols;
    int rows;
};

struct MultiMonitorPreset {
    const char* id;
    const char* title;
    const char* description; // UTF-8
    std::vector<PanelPlacement> placements;
};

const std::vector<MultiMonitorPreset>& multiMonitorPresets();

namespace workspace {

// The available areas of the connected screens, in the application's order.
QList<QRect> connectedScreenAreas();
// The area of that screen, or of the primary screen when the index does not fit.
QRect screenRect(int screen, const QList<QRect>& areas);
QRect screenRect(int screen);

void placeFloatingOnScreen(ads::CFloatingDockContainer* container, int screen, int col, int row, int cols, int rows,
                           const QList<QRect>& areas);
// False (nothing changed) for an unknown id.
bool applyMultiMonitorPreset(ShellHost& window, const QString& id, const QList<QRect>& areas);
bool applyMultiMonitorPreset(ShellHost& window, const QString& id);
void popOutDockToScreen(ShellHost& window, ads::CDockWidget* dock, int screen, const QList<QRect>& areas);
void popOutDockToScreen(ShellHost& window, ads::CDockWidget* dock, int screen);

} // namespace workspace
} // namespace quorvane
