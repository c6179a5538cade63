// Docks whose expensive panel is built only when the user first looks at it: the dock
// exists at once (so layouts can place, tab and save it), the panel on first show.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace ads {
class CDockManager;
class CDockWidget;
} // namespace ads

namespace quorvane {

// The factory gets the dock and returns the panel, or null to leave the placeholder for
// good; it runs at most once in the dock's life. The title is English: the dock shows it in the
// language of the moment.
ads::CDockWidget* makeLazyDock(ads::CDockManager* manager, const QString& objectName, const QString& title,
                               std::function<QWidget*(ads::CDockWidget*)> factory);

// An existing dock whose body is built later: a placeholder now, the body (made by `build`,
// which either sets the dock's widget itself or returns the panel) the first time the dock is
// the current tab of a visible area, or when ensureDockBody asks for it. `build` runs at most
// once. The start uses it for the docks a restored or opening desk does not show.
void deferDockBody(ads::CDockWidget* dock, std::function<QWidget*(ads::CDockWidget*)> build);
// Builds a deferred body now (nothing for a dock without one); true when the dock has its body.
bool ensureDockBody(ads::CDockWidget* dock);
// Whether the dock's body still waits to be built.
bool dockBodyDeferred(const ads::CDockWidget* dock);

} // namespace quorvane
