// The trader's own edge on a symbol: the average net result per closed round trip on each
// side, measured from the journal's closed round trips without the simulated ones.
#pragma once

#include <QString>

#include <cstdint>
#include <limits>

namespace quorvane {

struct MeasuredEdge {
    int32_t trades = 0;
    int32_t wins = 0;
    int32_t losses = 0;
    // Net per round trip in dollars; not a number below five trades.
    double expectancy = std::numeric_limits<double>::quiet_NaN();
    double winRatePct = std::numeric_limits<double>::quiet_NaN();
    // Mean R of the trades that carried a stop; not a number below five of them.
    double avgR = std::numeric_limits<double>::quiet_NaN();
    int32_t rTrades = 0;
    int32_t noFeeCount = 0;        // nets of these round trips are gross
    int32_t estimatedFeeCount = 0; // fees estimated from the trader's schedule
};

struct MeasuredEdgeSet {
    bool valid = false;
    QString symbol; // trimmed, upper case
    bool atScoredLevels = false;
    QString sourceLabel; // live fills, imports, paper or a mix; empty unless a side has 5 trades
    QString feeHonesty;  // the commission disclosure of the sides with 5 trades; empty when clean
    MeasuredEdge longEdge;
    MeasuredEdge shortEdge;
};

struct MeasuredEdgeQuery {
    QString symbol;
    int side = 0; // +1 long only, -1 short only, 0 both
    // A price near one of the trader's scored levels narrows the count to round trips
    // entered there; 0 means no price.
    double price = 0.0;
};

class TradeJournalStore;

// A null store is the process's journal. The trader's scored levels are not kept with their
// touches yet, so the measurement is always over all closed round trips.
MeasuredEdgeSet measureEdge(const MeasuredEdgeQuery& query, const TradeJournalStore* store);

} // namespace quorvane
