// One row per panel: its opener, key, dock title and identity, where its dock goes first, how it
// is shown and its place in the workspace ledger. The dock's content is what the subsystem
// registers under the row's key (DockBuilders), else a placeholder.
#include "trading/TradingPanelRows.h"

#include "shell/PanelCatalog.h"

namespace quorvane {
// A named namespace: unity builds put the group's sources into one unit, where short aliases in
// an anonymous one would meet.
namespace trading_slot_panels {

using P = PanelPlace;
using S = PanelShow;

constexpr SlotPanelRow kRows[] = {
    {"onAddOrdersPanel", "orders", nullptr, "Orders", "orders-panel", P::Anchor, P::Bottom, "positions", nullptr,
     S::Surface, 6, true, nullptr},
    {"onAddTimeSalesPanel", "timeSales", nullptr, "Time & Sales", "time-and-sales-panel", P::Right, P::Right, nullptr,
     nullptr, S::Surface, 7, false, "tape"},
    {"onAddAutoDeskPanel", "autoDesk", nullptr, "Auto Desk", "auto-desk-panel", P::Anchor, P::Bottom, "journal",
     nullptr, S::Surface, 10, true, nullptr},
    {"onAddWatchlistPanel", "watchlist", nullptr, "Watchlist", "watchlist-panel", P::Left, P::Right, nullptr, nullptr,
     S::Surface, 190, false, nullptr},
    {"onAddMarketClockPanel", "marketClock", nullptr, "Market Clock", "market-clock-panel", P::Right, P::Right, nullptr,
     nullptr, S::Surface, 191, false, nullptr},
    {"onAddOrderEntryPanel", "orderEntry", nullptr, "Order Entry", "order-entry-panel", P::Right, P::Right, nullptr,
     nullptr, S::Surface, 192, false, "order-entry"},
    {"onAddPositionsPanel", "positions", nullptr, "Positions", "positions-panel", P::Bottom, P::Right, nullptr, nullptr,
     S::Surface, 193, false, nullptr},
    {"onAddAccountPanel", "account", nullptr, "Account", "account-panel", P::Bottom, P::Right, nullptr, nullptr,
     S::Surface, 194, false, nullptr},
};

} // namespace trading_slot_panels

void registerTradingPanelRows(PanelCatalog& catalog) { catalog.addSlotPanels(trading_slot_panels::kRows); }

} // namespace quorvane
