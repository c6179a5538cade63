// Plugs the desk panels and market widgets into the application core: their dock builders and
// the live feeds that reach them.
#pragma once

namespace quorvane {

class AppCore;

void registerDeskPanels(AppCore& core);

} // namespace quorvane
