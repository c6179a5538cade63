// The process journal outlives a test, and this binary's suites book into it (paper fills at the
// wall clock, desks on a pinned clock). What one of them leaves is history to the next: a paper
// loss of $15,005 booked there locks the next test's desk for the day.
#pragma once

#include "journal/TradeStore.h"

#include <cstdlib>

namespace quorvane::testkit {

// Closes every open trip of the process journal and removes every trade it holds.
inline void emptyProcessJournal() {
    TradeStore& store = TradeStore::instance();
    const QHash<QString, TradeStore::OpenTrade> open = store.openTrips();
    for (const TradeStore::OpenTrade& trip : open)
        if (trip.posQty != 0)
            store.recordFillAt(trip.trade.symbol, trip.posQty > 0 ? QStringLiteral("SELL") : QStringLiteral("BUY"),
                               std::abs(trip.posQty), trip.avgOpenPx > 0 ? trip.avgOpenPx : 1.0, 0, QString(), 0,
                               trip.trade.account, trip.trade.openMs + 1, QString(), QString(), 0, trip.scope);
    for (const RoundTripTrade& t : store.trades(TradeFilter{}))
        store.removeTrade(t.id);
    store.runPendingDelete();
}

} // namespace quorvane::testkit
