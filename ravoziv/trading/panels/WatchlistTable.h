// The watchlist's table view, main and pinned column alike: the trading panels' live table.
#pragma once

#include "trading/panels/LiveTable.h"

namespace quorvane {

class WatchlistTable : public LiveTable {
    Q_OBJECT
public:
    using LiveTable::LiveTable;
};

} // namespace quorvane
