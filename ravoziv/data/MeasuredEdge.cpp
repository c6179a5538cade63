// The trader's measured edge; see MeasuredEdge.h.
#include "data/MeasuredEdge.h"

#include "data/JournalLabels.h"
#include "data/TradeJournalStore.h"

#include "market/Instruments.h"

#include <cmath>

namespace quorvane {

namespace {

ScoredLevelPrices& meScoredSource() {
    static ScoredLevelPrices source;
    return source;
}

bool meNearAny(double price, const QList<double>& levels, double tolerance) {
    if (!(price > 0))
        return false;
    for (double v : levels)
        if (v > 0 && std::fabs(price - v) <= tolerance)
            return true;
    return false;
}

// One side counted a trip at a time. The plain count treats an R as the store's statistics do
// (any number), the count at scored levels as the sample of those trips did (a finite one).
struct EdgeCount {
    bool finiteR = false;
    MeasuredEdge e;
    double net = 0;
    double sumR = 0;

    void add(const RoundTripTrade& t) {
        ++e.trades;
        net += t.netPnl;
        if (t.netPnl > 0)
            ++e.wins;
        else if (t.netPnl < 0)
            ++e.losses;
        if (finiteR ? std::isfinite(t.rMultiple) : !std::isnan(t.rMultiple)) {
            sumR += t.rMultiple;
            ++e.rTrades;
        }
        if (t.feesUnverified)
            ++e.noFeeCount;
        else if (t.feesEstimated)
            ++e.estimatedFeeCount;
    }
    MeasuredEdge finish() const {
        MeasuredEdge out = e;
        if (out.wins + out.losses >= 1)
            out.winRatePct = out.wins * 100.0 / (out.wins + out.losses);
        if (out.trades >= 5)
            out.expectancy = net / out.trades;
        if (out.rTrades >= 5)
            out.avgR = sumR / out.rTrades;
        return out;
    }
};

} // namespace

void setScoredLevelPriceSource(ScoredLevelPrices source) { meScoredSource() = std::move(source); }

MeasuredEdgeSet measureEdge(const MeasuredEdgeQuery& query, const TradeJournalStore* store) {
    MeasuredEdgeSet set;
    set.symbol = query.symbol.trimmed().toUpper();
    if (set.symbol.isEmpty())
        return set;
    set.valid = true;
    if (!store)
        store = TradeJournalStore::process();
    if (!store)
        return set;
    QList<double> scored;
    const double tolerance = 3.0 * tickSizeForSymbol(set.symbol);
    if (query.price > 0 && meScoredSource()) {
        scored = meScoredSource()(set.symbol);
        set.atScoredLevels = tolerance > 0 && meNearAny(query.price, scored, tolerance);
    }
    // One walk over the symbol's closed trips, a page at a time: the sides counted as they
    // pass (drills never), the source mix over all of them. The history is never held.
    EdgeCount longs{set.atScoredLevels};
    EdgeCount shorts{set.atScoredLevels};
    SourceMix mix;
    TradeFilter all;
    all.symbol = set.symbol;
    all.direction = query.side;
    all.includeOpen = false;
    store->forEachClosed(all, true, [&](const RoundTripTrade& t) {
        mix.add(t);
        if (isDrillTrade(t) || (set.atScoredLevels && !meNearAny(t.avgEntryPx(), scored, tolerance)))
            return true;
        if (t.direction > 0 && query.side >= 0)
            longs.add(t);
        else if (t.direction < 0 && query.side <= 0)
            shorts.add(t);
        return true;
    });
    if (query.side >= 0)
        set.longEdge = longs.finish();
    if (query.side <= 0)
        set.shortEdge = shorts.finish();
    if (set.longEdge.trades >= 5 || set.shortEdge.trades >= 5) {
        set.sourceLabel = mix.label();
        int unverified = 0;
        int estimated = 0;
        for (const MeasuredEdge* side : {&set.longEdge, &set.shortEdge})
            if (side->trades >= 5) {
                unverified += side->noFeeCount;
                estimated += side->estimatedFeeCount;
            }
        set.feeHonesty = feeHonestyLabel(unverified, estimated);
    }
    return set;
}

} // namespace quorvane
