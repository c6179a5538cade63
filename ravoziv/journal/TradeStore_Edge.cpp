// The store's edge queries: each is the book's figure (BookAnalytics) over a fresh copy of the
// filter's closed trades, oldest first, whose money is known (a contract the table cannot price
// has no result to count).
#include "journal/TradeStore.h"

#include "journal/BookAnalytics.h"

namespace quorvane {

QList<RoundTripTrade> TradeStore::pricedClosed(const TradeFilter& filter) const {
    return tripsWithKnownMoney(closedAscending(filter));
}

QList<EdgeRow> TradeStore::edgeRowsByTag(const TradeFilter& filter) const {
    return edgeRowsByTagOf(pricedClosed(filter), tags_);
}

QList<EdgeRow> TradeStore::edgeRowsBySymbol(const TradeFilter& filter) const {
    return edgeRowsBySymbolOf(pricedClosed(filter));
}

QList<EdgeRow> TradeStore::edgeRowsByPlaybook(const TradeFilter& filter) const {
    return edgeRowsByPlaybookOf(pricedClosed(filter));
}

QList<RegimeEdgeRow> TradeStore::edgeRowsByRegime(const TradeFilter& filter) const {
    return edgeRowsByRegimeOf(pricedClosed(filter));
}

RHistogram TradeStore::rHistogram(const TradeFilter& filter) const { return rHistogramOf(pricedClosed(filter)); }

AnalyticsStats TradeStore::analyticsStats(const TradeFilter& filter) const {
    return analyticsStatsOf(pricedClosed(filter));
}

ExitEfficiency TradeStore::exitEfficiency(const TradeFilter& filter) const {
    return computeExitEfficiency(pricedClosed(filter), tagColorsOf(tags_));
}

EquityCurves TradeStore::equityCurves(const TradeFilter& filter, const QList<int>& tagIds) const {
    return equityCurvesOf(pricedClosed(filter), tagIds);
}

QMap<QDate, DayAggregate> TradeStore::dayAggregates(const TradeFilter& filter) const {
    return dayAggregatesOf(pricedClosed(filter));
}

} // namespace quorvane
