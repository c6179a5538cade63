// The trading panels: watchlist, order entry, positions, orders, account, time and sales, market
// clock and the automated paper desk.
#pragma once

namespace quorvane {

class PanelCatalog;

// Adds the rows to the catalog; a row whose key is taken is left out.
void registerTradingPanelRows(PanelCatalog& catalog);

} // namespace quorvane
