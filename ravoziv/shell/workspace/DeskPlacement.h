// Where a panel the trader opens onto a desk that is already laid out goes.
#pragma once

#include <QString>

#include <ads_globals.h>

namespace ads {
class CDockWidget;
}

namespace quorvane {

class ShellHost;

// A new dock added to `area` of the window's dock manager. The dock manager alone appends a
// centre panel (no target area) under the whole desk with what the desk's columns leave it, so
// on the opening desk it opened as a strip of its title bar (42 px of a 900 px window). A
// laid-out desk has no centre left to give: a centre panel floats on the window's screen as an
// on-demand panel does, and the trader docks it where it belongs. A side panel opens as a
// column at its side, and the next one opened to that side joins that column as its front tab
// rather than slicing the desk's width again. While the desk is being built
// (a window not yet shown, the start-up's restore, a preset, a layout or an import being laid
// out) the dock goes where the area says, as the build expects.
void addDockOnDesk(ShellHost& window, ads::DockWidgetArea area, ads::CDockWidget* dock);

// A closed dock whose area shows none of its panels (a preset or layout closed the whole column
// it stood in) is off the desk for the trader: it is taken out of that area and true is returned,
// so the opener places it as it places a new one. Surfacing took such a dock onto the chart's area
// as a tab: the Market Clock opened from the View menu over the chart, which widened to hold it,
// rather than in the side column its row names. A dock closed in a column that still stands, one
// the trader closed (its area hid because it was that area's only panel: it comes back where the
// trader had it), or one that is open, is left where it is (false).
bool takeOffHiddenArea(ShellHost& window, ads::CDockWidget* dock);

// Whether the desk is shown and laid out: no restore, preset, layout or import is placing docks.
bool deskSettled(const ShellHost& window);

// Keeps each panel the trader opens into a docked column (by any opener: a menu entry, a
// command, a tab beside its anchor, a closed panel shown again) at least as wide as its panel's
// least width once the desk has laid it out, taking the room from the widest columns beside it.
// The docking library splits the desk evenly and hosts a panel in a scroll area: Notes and
// Contract Specs opened into 224-262 px for panels of 320 and 300 px, behind a sideways scroll.
void keepOpenedPanelsWhole(ShellHost& window, ads::CDockWidget* dock);

// The panels opened aside that still stand where they opened, by dock name, with the side each
// opened at ({"notes-panel": 2}): the docking library's saved state has no room for them, so the
// desk keeps them beside it, and a side panel opened after a new start or a layout load joins
// their column as it did before. A panel the trader has since dragged elsewhere is not among them.
QString openedAsideMarks(const ShellHost& window);
// Marks again the panels the desk's saved text names, once their layout has been laid out.
void restoreOpenedAsideMarks(ShellHost& window, const QString& marks);

} // namespace quorvane
