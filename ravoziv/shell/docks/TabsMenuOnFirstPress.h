// The list of a dock area's tabs behind its title bar's menu button, made the first time the
// button is pressed. The docking library gives every area that menu when the area is made;
// under the application's style sheet each one is polished and keeps its rule caches for the
// rest of the run, though most desks never open a single one.
#pragma once

namespace quorvane {

// From now on, every dock area's tabs menu waits for the first press of its button (mouse or
// key); the menu then lists the open tabs and picks one exactly as the library's own does.
// Every area made from then on also has its tabs follow its state (TabsFollowAreaFocus.h).
// Call before the dock manager is made; calling it again changes nothing.
void makeTabsMenusOnFirstPress();

} // namespace quorvane
