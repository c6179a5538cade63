// The trader's own edge on a symbol: the average net result per closed round trip on each
// side, measured from the journal. The journal side fills the round trips; until its store
// exists a measurement honestly counts none.
#pragma once

#include <QString>

#include <cstdint>
#include <limits>

namespace quorvane {

struct MeasuredEdge {
    int32_t trades = 0;
    // Net per round trip in dollars; not a number below five trades.
    double expectancy = std::numeric_limits<double>::quiet_NaN();
    int32_t noFeeCount = 0;        // nets of these round trips are gross
    int32_t estimatedFeeCount = 0; // fees estimated from the trader's schedule
};

struct MeasuredEdgeSet {
    bool valid = false;
    QString symbol; // trimmed, upper case
    bool atScoredLevels = false;
    QString sourceLabel; // live fills, imports, paper or a mix; empty when none
    MeasuredEdge longEdge;
    MeasuredEdge shortEdge;
};

struct MeasuredEdgeQuery {
    QString symbol;
    // A price near one of the trader's scored levels narrows the count to round trips
    // entered there; 0 means no price.
    double price = 0.0;
};

class TradeJournalStore;

// Without a journal store there are no closed round trips: a valid set with none counted.
MeasuredEdgeSet measureEdge(const MeasuredEdgeQuery& query, const TradeJournalStore* store);

} // namespace quorvane
