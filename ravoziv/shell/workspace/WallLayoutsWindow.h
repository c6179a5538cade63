// The main window's side of the wall layout store: the hooks over its dock manager, floating
// windows, extra panels and monitors, the reports of the store's results (status text, cue,
// toasts) and the "Wall La&youts" menu with its capture, apply and manage actions. The wall
// boards of "Wall &Mode" (arming WallBoardWindow on other monitors and re-arming them by
// monitor identity) come with the desk panels that own the board.
#pragma once

#include <QString>

class QMenu;

namespace quorvane {

class ShellHost;
class WallLayoutManager;
struct WallLayoutHooks;

namespace workspace {

struct LayoutPrompts;

// Every hook of the store but the screen list and the settings store, over this window.
WallLayoutHooks windowWallHooks(ShellHost& window);
// The store's results reach the trader: the cue and status text when applied, the fallback
// text and toast when windows folded or were lost, the toast when an apply failed.
void connectWallReports(ShellHost& window, WallLayoutManager& manager);

void setWallLayoutsMenu(ShellHost& window, QMenu* menu);
void rebuildWallLayoutsMenu(ShellHost& window);
void captureWallLayout(ShellHost& window, const LayoutPrompts& prompts);
// Applied from the menu: the layout flag is set for the duration.
bool applyWallLayoutFromMenu(ShellHost& window, const QString& name);
void onManageWallLayouts(ShellHost& window, const LayoutPrompts& prompts);

} // namespace workspace
} // namespace quorvane
