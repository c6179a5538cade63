// A dock area's tabs drawn anew when the area's own state changes. The application's sheet
// lights the current tab of the focused area ("focused" on the area, "activeTab" on the tab),
// and a sheet evaluates such a rule for a tab only when the tab itself is polished: the docking
// library polishes the area and its title bar when the area gains or loses focus, and a tab only
// when that tab's own state changes. Without this, a tab polished while its area had the focus
// kept the lit colour after the focus moved on, and one polished before its area took the focus
// stayed unlit; what a start showed then hung on the order its panels were opened in.
#pragma once

namespace ads {
class CDockAreaWidget;
}

namespace quorvane {

// From now on, every change of a dynamic property of the area polishes its active tab again (with
// its title and buttons). Called once for each area as the area is made.
void tabsFollowAreaState(ads::CDockAreaWidget* area);

} // namespace quorvane
