// The one list of subsystems that plug themselves into the application core: each entry is
// a function in the subsystem's own folder that adds its catalog rows, fills its receiver
// positions and step positions.
#pragma once

namespace quorvane {

class AppCore;
class PanelCatalog;

void installSubsystems(AppCore& core);

// The rows of the window's own panels, each group's from its own folder; the entry
// hands it to AppCore::setWindowPanelRows, so every core starts with them.
void installWindowPanelRows(PanelCatalog& catalog);

} // namespace quorvane
