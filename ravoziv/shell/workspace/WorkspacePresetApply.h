// Applying the built-in layout presets to the main window: close every dock, run the
// preset's placement steps, then size the result once it has settled; the workspace
// templates, minimal mode and the welcome captions beside them.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace ads {
class CDockWidget;
}

namespace quorvane {

class ShellHost;

namespace workspace {

void applyPreset(ShellHost& window, const QString& id);
void hideAllDocks(ShellHost& window);
void applyPresetProportions(ShellHost& window, const QString& id);
void setHeroColumnWidth(ads::CDockWidget* dock, double share);
void setBottomRailHeight(ads::CDockWidget* dock, double share);
// The dock's row takes `share` of the nearest column of rows it stands in (a vertical splitter
// with at least two rows shown), the other shown rows the rest in equal parts. Decided as a
// share, not from what the rows measure while the window is built, it comes out the same
// however the window was styled then.
void setShareOfColumn(ads::CDockWidget* dock, double share);
void balanceColumnSplitters(ShellHost& window);
int adsLeafColumns(QWidget* widget);
void collapseEmptyDockAreas(ShellHost& window);
void collapseEmptyDockSplitters(ShellHost& window);
void highlightActivePreset(ShellHost& window);
// The desk on screen is a saved one now (a named layout, a desk, a wall layout, a restored
// workspace), no preset's: a preset's sizing passes and picture still to come stand down
// rather than resize that desk or take its picture, and the Presets menu marks none.
void leavePreset(ShellHost& window);
void applyMinimalMode(ShellHost& window, bool on);
// Opens the template's panels (0 Scalper .. 4 Quant) next to what is open.
void applyWorkspaceTemplate(ShellHost& window, int number);
void onShowWorkspaceTemplates(ShellHost& window);
QStringList deskPanelNames(const QString& id);

// The dock a preset step names: opened through its opener when `open`, else only found
// (catalog docks and extra instances are made when missing).
ads::CDockWidget* presetDock(ShellHost& window, const char* ref, bool open);

} // namespace workspace
} // namespace quorvane
