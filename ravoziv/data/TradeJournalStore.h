// The seam through which the market-data floor reads the trade journal: the journal's store
// implements it and registers how to reach the process-wide one, so the ladder's session box
// and the measured edge count real round trips without this floor knowing the journal.
#pragma once

#include "market/JournalRecords.h"

#include <QList>

#include <functional>

namespace quorvane {

class TradeJournalStore {
public:
    virtual ~TradeJournalStore() = default;
    // Copies, open trips first, then closed round trips newest first.
    virtual QList<RoundTripTrade> trades(const TradeFilter& filter) const = 0;
    virtual TradeStats stats(const TradeFilter& filter) const = 0;
    // The closed round trips the filter takes, newest close first or oldest first, handed one
    // at a time while `visit` answers true: a reader of the whole history holds none of it.
    virtual void forEachClosed(const TradeFilter& filter, bool newestFirst,
                               const std::function<bool(const RoundTripTrade&)>& visit) const;
    // Moves whenever the book may have changed by anything but a price (a fill, a close, an
    // edit, an import, a deletion): a figure over the whole history is worked out again only
    // when it moved, never on the clock.
    virtual quint64 bookVersion() const { return 0; }

    // The process-wide store (made on first use by the registered factory); null while no
    // journal is linked in.
    static const TradeJournalStore* process();
    static void setProcessFactory(std::function<const TradeJournalStore*()> factory);
};

} // namespace quorvane
