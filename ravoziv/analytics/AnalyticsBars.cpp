// The bar reads of the local analytics windows; see AnalyticsBars.h.
#include "analytics/AnalyticsBars.h"

#include "engine_bridge/EngineHandle.h"

namespace quorvane {

BarRead recentBarsOf(EngineHandle* engine) {
    if (!engine)
        return {};
    return [engine](std::size_t count, std::uint64_t id) { return engine->getRecentBars(count, id); };
}

BarRead decimatedBarsOf(EngineHandle* engine) {
    if (!engine)
        return {};
    return [engine](std::size_t count, std::uint64_t id) { return engine->getDecimatedBars(count, id); };
}

std::uint64_t barSymbolId(const QString& symbol) { return EngineHandle::seedForKey(symbol); }

} // namespace quorvane
