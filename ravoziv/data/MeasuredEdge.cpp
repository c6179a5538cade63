// The trader's measured edge; see MeasuredEdge.h.
#include "data/MeasuredEdge.h"

namespace quorvane {

MeasuredEdgeSet measureEdge(const MeasuredEdgeQuery& query, const TradeJournalStore* store) {
    // No journal store is built yet, so nothing has closed; no figure is made up.
    (void)store;
    MeasuredEdgeSet set;
    set.valid = true;
    set.symbol = query.symbol.trimmed().toUpper();
    return set;
}

} // namespace quorvane
