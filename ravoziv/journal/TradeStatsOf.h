// The figures of TradeStore::stats over trades already copied (a window's rows), so a caller
// that holds them does not query the store a second time.
#pragma once

#include "market/JournalRecords.h"

#include <QList>

namespace quorvane {

TradeStats tradeStatsOf(const QList<RoundTripTrade>& trades);
// One trade more into the figures: a reader walking the book adds them as they come.
void addToTradeStats(TradeStats* stats, const RoundTripTrade& trade);

} // namespace quorvane
