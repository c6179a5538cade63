// The trader's measured edge; see MeasuredEdge.h.
#include "data/MeasuredEdge.h"

#include "data/JournalLabels.h"
#include "data/TradeJournalStore.h"

#include <cmath>

namespace quorvane {

namespace {

MeasuredEdge meSide(const TradeJournalStore& store, const QString& symbol, int direction,
                    QList<RoundTripTrade>* sample) {
    TradeFilter f;
    f.symbol = symbol;
    f.excludeAccount = QStringLiteral("SIM");
    f.excludeSource = QStringLiteral("SIM_THEO");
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
    QList<RoundTripTrade> longs;
    QList<RoundTripTrade> shorts;
    if (query.side >= 0)
        set.longEdge = meSide(*store, set.symbol, 1, &longs);
    if (query.side <= 0)
        set.shortEdge = meSide(*store, set.symbol, -1, &shorts);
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
