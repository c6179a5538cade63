// The rates and liquidity panels join the window from here: each is built into its dock under
// its row's key, with the engine handle.
#pragma once

namespace quorvane {

class AppCore;

void registerRatesPanels(AppCore& core);

} // namespace quorvane
