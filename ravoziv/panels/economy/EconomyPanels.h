// The economy and credit panels join the window from here: the pulse panels and the country
// boards, each built into its dock under its row's key with the engine handle.
#pragma once

namespace quorvane {

class AppCore;

void registerEconomyPanels(AppCore& core);

} // namespace quorvane
