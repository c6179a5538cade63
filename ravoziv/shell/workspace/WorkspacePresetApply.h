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

class MainShellWindow;

namespace workspace {

void applyPreset(MainShellWindow& window, const QString& id);
void hideAllDocks(MainShellWindow& window);
void applyPresetProportions(MainShellWindow& window, const QString& id);
void setHeroColumnWidth(ads::CDockWidget* dock, double share);
void setBottomRailHeight(ads::CDockWidget* dock, double share);
void balanceColumnSplitters(MainShellWindow& window);
int adsLeafColumns(QWidget* widget);
void collapseEmptyDockAreas(MainShellWindow& window);
void collapseEmptyDockSplitters(MainShellWindow& window);
void highlightActivePreset(MainShellWindow& window);
void applyMinimalMode(MainShellWindow& window, bool on);
// Opens the template's panels (0 Scalper .. 4 Quant) next to what is open.
void applyWorkspaceTemplate(MainShellWindow& window, int number);
void onShowWorkspaceTemplates(MainShellWindow& window);
QStringList deskPanelNames(const QString& id);

// The dock a preset step names: opened through its opener when `open`, else only found
// (catalog docks and extra instances are made when missing).
ads::CDockWidget* presetDock(MainShellWindow& window, const char* ref, bool open);

} // namespace workspace
} // namespace quorvane
