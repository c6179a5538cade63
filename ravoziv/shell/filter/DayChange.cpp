// Day change over engine bars; see DayChange.h.
#include "shell/filter/DayChange.h"

#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "market/BarTime.h"
#include "market/NewYorkClock.h"

namespace quorvane::filter {

bool dayChangeFromBars(const QString& symbol, const std::vector<QuorvaneBar>& bars, double* pctOut) {
    if (!pctOut || bars.empty())
        return false;
    const QuorvaneBar& newest = bars.back();
    // The symbol's own trading day, never the UTC date: ES's evening session after the 18:00
    // reopen is already the next day's, and a stock's bars after 20:00 New York are still today's.
    // Bars built elsewhere may carry milliseconds; the engine's own carry seconds.
    const SymbolTradingDays dayOf(symbol);
    const QuorvaneBar* prior =
        lastBarOfAnEarlierDay(bars, [&dayOf](const QuorvaneBar& bar) { return dayOf(barTimeSeconds(bar.time)); });
    const double reference = prior ? prior->close : bars.front().close;
    if (!(reference > 0.0))
        return false;
    *pctOut = (newest.close - reference) / reference * 100.0;
    return true;
}

bool dayChangePct(EngineHandle* engine, const QString& symbol, double* pctOut) {
    if (!pctOut || !engine)
        return false;
    std::vector<QuorvaneBar> bars;
    try {
        bars = engine->getRecentBars(5, EngineHandle::seedForKey(symbol));
    } catch (const EngineError&) {
        return false;
    }
    return dayChangeFromBars(symbol, bars, pctOut);
}

} // namespace quorvane::filter
