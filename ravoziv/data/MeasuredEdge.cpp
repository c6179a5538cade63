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

// One side counted over a sample of its own (the trades entered at a scored level).
MeasuredEdge meSample(const QList<RoundTripTrade>& sample) {
    MeasuredEdge e;
    double net = 0, sumR = 0;
    for (const RoundTripTrade& t : sample) {
        ++e.trades;
        net += t.netPnl;
        if (t.netPnl > 0)
            ++e.wins;
        else if (t.netPnl < 0)
            ++e.losses;
        if (std::isfinite(t.rMultiple)) {
            sumR += t.rMultiple;
            ++e.rTrades;
        }
        if (t.feesUnverified)
            ++e.noFeeCount;
        else if (t.feesEstimated)
            ++e.estimatedFeeCount;
    }
    if (e.wins + e.losses >= 1)
        e.winRatePct = e.wins * 100.0 / (e.wins + e.losses);
    if (e.trades >= 5)
        e.expectancy = net / e.trades;
    if (e.rTrades >= 5)
        e.avgR = sumR / e.rTrades;
    return e;
}

MeasuredEdge meSide(const TradeJournalStore& store, const QString& symbol, int direction,
                    QList<RoundTripTrade>* sample) {
    TradeFilter f;
    f.symbol = symbol;
    f.excludeDrills = true;
    f.direction = direction;
    f.includeOpen = false;
    *sample = store.trades(f);
    const TradeStats st = store.stats(f);
    MeasuredEdge e;
    e.trades = st.trades;
    e.wins = st.wins;
    e.losses = st.losses;
    e.rTrades = st.countR;
    if (e.wins + e.losses >= 1)
        e.winRatePct = e.wins * 100.0 / (e.wins + e.losses);
    if (e.trades >= 5)
        e.expectancy = st.net / e.trades;
    if (e.rTrades >= 5)
        e.avgR = st.sumR / e.rTrades;
    for (const RoundTripTrade& t : *sample) {
        if (t.feesUnverified)
            ++e.noFeeCount;
        else if (t.feesEstimated)
            ++e.estimatedFeeCount;
    }
    return e;
}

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
    const auto atLevels = [&](QList<RoundTripTrade>& trades) {
        trades.removeIf([&](const RoundTripTrade& t) { return !meNearAny(t.avgEntryPx(), scored, tolerance); });
        return meSample(trades);
    };
    QList<RoundTripTrade> longs;
    QList<RoundTripTrade> shorts;
    if (query.side >= 0) {
        set.longEdge = meSide(*store, set.symbol, 1, &longs);
        if (set.atScoredLevels)
            set.longEdge = atLevels(longs);
    }
    if (query.side <= 0) {
        set.shortEdge = meSide(*store, set.symbol, -1, &shorts);
        if (set.atScoredLevels)
            set.shortEdge = atLevels(shorts);
    }
    if (set.longEdge.trades >= 5 || set.shortEdge.trades >= 5) {
        TradeFilter all;
        all.symbol = set.symbol;
        all.direction = query.side;
        all.includeOpen = false;
        set.sourceLabel = sourceMixLabelForTrades(store->trades(all));
        QList<RoundTripTrade> measured;
        if (set.longEdge.trades >= 5)
            measured += longs;
        if (set.shortEdge.trades >= 5)
            measured += shorts;
        set.feeHonesty = feeHonestyLabel(measured);
    }
    return set;
}

} // namespace quorvane
