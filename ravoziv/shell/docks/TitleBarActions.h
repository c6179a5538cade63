// A button added to a dock's title bar after the dock already stands in its area.
#pragma once

class QAction;

namespace ads {
class CDockWidget;
} // namespace ads

namespace quorvane {

// Appends the action to the dock's title-bar actions and shows it at once. The area builds
// its buttons only when its current tab changes, so a button a panel adds once it is built
// (a lazy panel, first built on being shown) would not appear until the trader switched tabs,
// and never on a panel alone in its area.
void appendTitleBarAction(ads::CDockWidget* dock, QAction* action);

} // namespace quorvane
