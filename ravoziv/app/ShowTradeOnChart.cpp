/*
 * Looks a journal trade up by its id, then either frames it on the primary chart and hands its
 * mark to the trade layer, or shows a toast and opens the same time span through openGameFilm.
 * Framing is tried first and decides the branch, so a mark is set only once the chart has accepted
 * the time window. The handler registered at the end takes the same path and drops the result.
 */
#include "app/ShowTradeOnChart.h"

#include "chart/ChartParts.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartNavigation.h"
#include "chart/TradeMarkLayer.h"
#include "chart/ChartDock.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "journal/JournalWiring.h"
#include "journal/TradeStore.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/ToastManager.h"

#include <DockWidget.h>

#include <cstdlib>

namespace quorvane {

namespace {

ChartTradeMark markOf(const RoundTripTrade& t, qint64 endMs) {
    ChartTradeMark mark;
    mark.tradeId = t.id;
    mark.openMs = t.openMs;
    mark.closeMs = endMs;
    mark.netPnl = t.netPnl;
    // The stored times are offsets from the open. An open at 1000 with an offset of 250 gives
    // 1250; an offset of zero or less leaves 0 instead of marking the open itself.
    mark.favourableMs = t.timeToMfeMs > 0 ? t.openMs + t.timeToMfeMs : 0;
    mark.adverseMs = t.timeToMaeMs > 0 ? t.openMs + t.timeToMaeMs : 0;
    // Excursions are money over the whole trip; only a one-in, one-out trip has one entry price
    // they can be turned back into prices from.
    if (t.entryFills.size() == 1 && t.exitFills.size() == 1) {
        const TradeFill& entry = t.entryFills.front();
        TradeMarkLayer::excursionToPrices(entry.qty != 0 ? entry.price : 0, t.mfe, t.mae, t.qtyMax, t.multiplier,
                                         t.direction, &mark.favourablePrice, &mark.adversePrice);
    }
    const auto addFills = [&mark](const QList<TradeFill>& fills, bool entry) {
        // The sign of a fill's quantity becomes a flag and the size is kept positive: -3 is passed
        // on as 3 with false.
        for (const TradeFill& f : fills)
            mark.fills.append({f.unixMs, f.price, std::abs(f.qty), f.qty > 0, entry});
    };
    addFills(t.entryFills, true);
    addFills(t.exitFills, false);
    mark.active = true;
    return mark;
}

} // namespace

bool showTradeOnChart(ShellHost& w, qint64 tradeId) {
    RoundTripTrade t;
    // An id of 0 or one the store does not find ends here, before the chart is touched: a mark
    // already shown stays and no toast appears.
    if (tradeId == 0 || !TradeStore::instance().trade(tradeId, &t))
        return false;
    // A trade without a close time ends at its open, which makes a window of zero length.
    const qint64 endMs = t.closeMs > 0 ? t.closeMs : t.openMs;
    PrimaryChartRegistry* charts = PrimaryChartRegistry::of(w);
    ChartParts* chart = partsOf(charts->primary());
    SymbolBus* bus = w.symbolBus();
    // Also false when the chart or the bus is missing, so the framing call below never reaches
    // through a null chart.
    const bool sameSymbol = chart && bus && bus->symbol().compare(t.symbol, Qt::CaseInsensitive) == 0;
    // Only the bars the chart already holds count: the chart keeps its symbol and timeframe.
    if (sameSymbol && chart->navigation().frameTimeWindow(t.openMs, endMs)) {
        if (ads::CDockWidget* dock = charts->dock) {
            dock->toggleView(true);
            dock->raise();
        }
        chart->layers().get<TradeMarkLayer>().setMark(markOf(t, endMs));
        return true;
    }
    if (chart && chart->layers().get<TradeMarkLayer>().mark().active)
        chart->layers().get<TradeMarkLayer>().clear();
    const QString message =
        chart && bus && !sameSymbol
            ? tr_("Show on Chart works on the charted symbol (%1) — opening this %2 trade in the Film Room.")
                  .arg(bus->symbol(), t.symbol)
            : tr_("This trade is outside the loaded chart range — opening it in the Film Room instead.");
    ToastManager::instance().push(ToastManager::Info, tr_("Show on Chart"), message);
    const QString caption = QStringLiteral("%1 %2 · %3")
                                .arg(t.direction > 0 ? QStringLiteral("LONG") : QStringLiteral("SHORT"), t.symbol,
                                     numtext::number(t.netPnl, 'f', 2));
    // One minute (60000 ms) is added on both sides, so even a trade with no close time gets a span
    // of two minutes.
    w.openGameFilm(t.symbol, t.openMs - 60000, endMs + 60000, false, caption, false, 0);
    return false;
}

void registerShowTradeOnChart(AppCore&) {
    setShowTradeOnChartHandler([](ShellHost& w, qint64 id) { showTradeOnChart(w, id); });
}

} // namespace quorvane
