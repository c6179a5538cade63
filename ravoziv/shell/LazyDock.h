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
// good; it runs at most once in the dock's life.
ads::CDockWidget* makeLazyDock(ads::CDockManager* manager, const QString& objectName, const QString& title,
                               std::function<QWidget*(ads::CDockWidget*)> factory);

} // namespace quorvane
