// Session results of a symbol; see SessionStats.h.
#include "data/SessionStats.h"

namespace quorvane {

SymbolSessionStats computeSymbolSessionStats(const SessionStatsRequest& request, const TradeJournalStore* store) {
    // No journal store is built yet, so there are no round trips to count; nothing is made up.
    (void)store;
    SymbolSessionStats s;
    s.valid = true;
    s.symbol = request.symbol;
    s.tradeDayStartMs = request.fromMs;
    s.hasOpenPosition = request.exposure.hasOpenPosition;
    s.hasOpenPnl = request.exposure.hasOpenPosition && request.exposure.hasOpenPnl;
    s.openPnl = s.hasOpenPnl ? request.exposure.openPnl : 0.0;
    s.openQty = request.exposure.openQty;
    return s;
}

} // namespace quorvane
