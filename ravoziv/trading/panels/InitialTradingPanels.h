// The trading panels of a fresh window: the market clock, the watchlist, the order ticket, the
// positions and the account, placed as the window's first panels.
#pragma once

namespace quorvane {

class AppCore;

void registerInitialTradingPanels(AppCore& core);

} // namespace quorvane
