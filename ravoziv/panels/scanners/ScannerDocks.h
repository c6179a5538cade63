// Puts the wires, the penny scanner and its list panels, the pre-market scanner and the
// calendars into the window's docks, from this folder: the window keeps the docks' names and
// places, this group builds their content and ties a row click to the dock's link group.
#pragma once

namespace quorvane {

class AppCore;

void registerScanners(AppCore& core);

} // namespace quorvane
