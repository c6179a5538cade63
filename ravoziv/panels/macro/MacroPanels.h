// The macro desk's window panels join the window from here: the four indicator lists (energy,
// recession, money funds, debt cost), each the one list class with its own path, header and
// interval, and the housing dashboard, each built into its dock under its row's key.
#pragma once

namespace quorvane {

class AppCore;

void registerMacroPanels(AppCore& core);

} // namespace quorvane
