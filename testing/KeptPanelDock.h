// A catalog panel's dock as a trader meets it: opened by its key, named and titled as the catalog
// row says, hidden (not deleted) when the trader closes it, and the same dock with the same panel,
// its state kept, when the key opens it again.
#pragma once

namespace ads {
class CDockWidget;
}

namespace quorvane {
class DockHost;
}

namespace quorvane::testkit {

// Checks all of that for the running test and hands back the dock, or null where no dock or no
// panel opened (reported as a failure).
ads::CDockWidget* openKeptPanelDock(DockHost& window, const char* key, const char* title, const char* objectName);

} // namespace quorvane::testkit
