// The cross-asset panels join the window from here: each is built into its dock under its
// row's key, with the engine handle and, where it follows the symbol, the symbol bus.
#pragma once

namespace quorvane {

class AppCore;

void registerCrossAssetPanels(AppCore& core);

} // namespace quorvane
