// The store's edge queries: each is the book's figure (BookAnalytics) over a fresh copy of the
// filter's closed trades, oldest first.
#include "journal/TradeStore.h"

#include "journal/BookAnalytics.h"

namespace quorvane {

QList<EdgeRow> TradeStore::edgeRowsByTag(const TradeFilter& filter) const {
    return edgeRowsByTagOf(closedAscending(filter), tags_);
}

QList<EdgeRow> TradeStore::edgeRowsBySymbol(const TradeFilter& filter) const {
    return edgeRowsBySymbolOf(closedAscending(filter));
}

QList<EdgeRow> TradeStore::edgeRowsByPlaybook(const TradeFilter& filter) const {
    return edgeRowsByPlaybookOf(closedAscending(filter));
}

QList<RegimeEdgeRow> TradeStore::edgeRowsByRegime(const TradeFilter& filter) const {
    return edgeRowsByRegimeOf(closedAscending(filter));
}

RHistogram TradeStore::rHistogram(const TradeFilter& filter) const { return rHistogramOf(closedAscending(filter)); }

AnalyticsStats TradeStore::analyticsStats(const TradeFilter& filter) const {
    return analyticsStatsOf(closedAscending(filter));
}

ExitEfficiency TradeStore::exitEfficiency(const TradeFilter& filter) const {
    return computeExitEfficiency(closedAscending(filter), tagColorsOf(tags_));
}

EquityCurves TradeStore::equityCurves(const TradeFilter& filter, const QList<int>& tagIds) const {
    return equityCurvesOf(closedAscending(filter), tagIds);
}

QMap<QDate, DayAggregate> TradeStore::dayAggregates(const TradeFilter& filter) const {
    return dayAggregatesOf(closedAscending(filter));
}

} // namespace quorvane
