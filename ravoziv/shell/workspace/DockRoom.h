// Where a panel the trader opens onto a desk that is already laid out goes, and the room it gets.
#pragma once

#include <ads_globals.h>

namespace ads {
class CDockWidget;
}

namespace quorvane {

class ShellHost;

// The dock manager appends a new area at the end of its splitter with whatever the splitter has
// left, so on a full desk a panel docked at the bottom opened as a strip of its title bar
// (42 px of a 900 px window). Where the dock stands alone in a new area of a shown window, the
// area is given a third of its splitter (at most 320 px), taken from its neighbours in their
// own proportions. A dock joined to an existing area as a tab and a floating dock are left as
// they are, and so is every dock while the desk is being built (a window not yet shown, the
// start-up's restore, a preset or a layout being laid out: they size their own splitters).
void giveNewDockRoom(ShellHost& window, ads::CDockWidget* dock);

// A new dock added to `area` of the window's dock manager, then given room as above. A laid-out
// desk has no centre left to give: a centre panel floats on the window's screen as an on-demand
// panel does (the dock manager alone, with no target area, appended it under the whole desk),
// and the trader docks it where it belongs. While the desk is being built the dock goes where
// the area says, as the build expects.
void addDockOnDesk(ShellHost& window, ads::DockWidgetArea area, ads::CDockWidget* dock);

} // namespace quorvane
