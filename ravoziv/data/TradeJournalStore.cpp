// The journal seam's process store; see TradeJournalStore.h.
#include "data/TradeJournalStore.h"

namespace quorvane {

namespace {

std::function<const TradeJournalStore*()>& tjsFactory() {
    static std::function<const TradeJournalStore*()> factory;
    return factory;
}

} // namespace

const TradeJournalStore* TradeJournalStore::process() {
    const auto& f = tjsFactory();
    return f ? f() : nullptr;
}

void TradeJournalStore::setProcessFactory(std::function<const TradeJournalStore*()> factory) {
    tjsFactory() = std::move(factory);
}

} // namespace quorvane
