// The journal's edge figures over a copy of the book the caller already holds (closed round
// trips, oldest first): the analytics boards take one filtered copy and compute every figure
// from it, and the store's own queries are these over a fresh copy each.
#pragma once

#include "journal/EdgeAnalytics.h"
#include "journal/analytics/ExitEfficiency.h"
#include "market/JournalRecords.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>

namespace quorvane {

// One row per tag the trades carry (tags not in `tags` are left out), most trades first, then
// by name in the locale's order.
QList<EdgeRow> edgeRowsByTagOf(const QList<RoundTripTrade>& closedAscending, const QList<JournalTag>& tags);
QList<EdgeRow> edgeRowsBySymbolOf(const QList<RoundTripTrade>& closedAscending);
QList<EdgeRow> edgeRowsByPlaybookOf(const QList<RoundTripTrade>& closedAscending);
// Always three rows: positive gamma, negative gamma, no regime captured.
QList<RegimeEdgeRow> edgeRowsByRegimeOf(const QList<RoundTripTrade>& closedAscending);
RHistogram rHistogramOf(const QList<RoundTripTrade>& closedAscending);
AnalyticsStats analyticsStatsOf(const QList<RoundTripTrade>& closedAscending);
EquityCurves equityCurvesOf(const QList<RoundTripTrade>& closedAscending, const QList<int>& tagIds);
// Keyed by the local date of the close.
QMap<QDate, DayAggregate> dayAggregatesOf(const QList<RoundTripTrade>& closedAscending);
// Each tag's palette colour by id.
QHash<int, QColor> tagColorsOf(const QList<JournalTag>& tags);

} // namespace quorvane
