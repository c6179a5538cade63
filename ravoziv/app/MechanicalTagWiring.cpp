// The mechanical tags' reaction; see MechanicalTagWiring.h.
#include "app/MechanicalTagWiring.h"

#include "data/gamma/GexPayload.h"
#include "data/gamma/GexSymbol.h"
#include "journal/JournalWiring.h"
#include "journal/TradeStore.h"
#include "journal/gallery/MechanicalTags.h"
#include "levels/LevelsStore.h"
#include "market/Instruments.h"
#include "options/gex/GexFetchCycle.h"
#include "options/gex/GexWiring.h"

namespace quorvane {
class ShellHost;

QList<double> windowGammaWalls(ShellHost& window, const QString& symbol) {
    QList<double> walls;
    GexWindowWiring* wiring = GexWindowWiring::of(window);
    GexFetchCycle* cycle = wiring ? wiring->cycle() : nullptr;
    // Without a fetch cycle the list stays empty, and a closed trade is still tagged, only with no
    // walls to compare.
    if (!cycle)
        return walls;
    // The cache is keyed by the gamma symbol, so the traded symbol is translated before the
    // lookup.
    for (const RavozivGexLevel& level : cycle->cache().gexLevelCache.value(gexSymbolFor(symbol)))
        if (level.price > 0)
            walls << level.price;
    return walls;
}

QList<double> touchedLevelPrices(const QString& symbol) {
    QList<double> prices;
    LevelsStore& levels = LevelsStore::instance();
    // Only price1 counts here, both for the positive check and for the result.
    for (const LevelObject& level : levels.forSymbol(symbol))
        if (level.price1 > 0 && !levels.touchesFor(level.id, 1).isEmpty())
            prices << level.price1;
    return prices;
}

void registerMechanicalTags(AppCore& core) {
    tradeStoreReactions(core).closed.fill(TradeClosedReaction::MechanicalTags, [](ShellHost& w, qint64 id) {
        TradeStore& store = TradeStore::instance();
        RoundTripTrade trade;
        // The reaction receives just an id, so the trade is read back first; a non-positive or
        // unknown id ends without tags.
        if (id <= 0 || !store.trade(id, &trade))
            return;
        // Both lists are gathered anew at each close: walls from the reacting window, touched
        // levels from the shared store.
        applyMechanicalTags(store, id, windowGammaWalls(w, trade.symbol), touchedLevelPrices(trade.symbol),
                            tickSizeForSymbol(trade.symbol));
    });
}

} // namespace quorvane
