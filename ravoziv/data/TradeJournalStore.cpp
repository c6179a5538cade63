// The journal seam's process store; see TradeJournalStore.h.
#include "data/TradeJournalStore.h"

#include <algorithm>

namespace quorvane {

namespace {

std::function<const TradeJournalStore*()>& tjsFactory() {
    static std::function<const TradeJournalStore*()> factory;
    return factory;
}

} // namespace

void TradeJournalStore::forEachClosed(const TradeFilter& filter, bool newestFirst,
                                      const std::function<bool(const RoundTripTrade&)>& visit) const {
    // A store that keeps its trips in memory hands them over from its list.
    QList<RoundTripTrade> closed = trades(filter);
    closed.removeIf([](const RoundTripTrade& t) { return t.isOpen(); });
    if (!newestFirst)
        std::reverse(closed.begin(), closed.end());
    for (const RoundTripTrade& t : closed)
        if (!visit(t))
            return;
}

const TradeJournalStore* TradeJournalStore::process() {
    const auto& f = tjsFactory();
    return f ? f() : nullptr;
}

void TradeJournalStore::setProcessFactory(std::function<const TradeJournalStore*()> factory) {
    tjsFactory() = std::move(factory);
}

} // namespace quorvane
