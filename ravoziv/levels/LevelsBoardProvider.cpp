// See LevelsBoardProvider.h.
#include "levels/LevelsBoardProvider.h"

#include "data/MeasuredEdge.h"
#include "journal/LevelsBoardSource.h"
#include "levels/LevelsStore.h"

namespace quorvane {

namespace {

// The prices of a symbol's levels with at least one recorded touch: price 1, and a zone's price 2.
QList<double> lbpTouchedPrices(LevelsStore& store, const QString& symbol) {
    QList<double> prices;
    const QHash<qint64, LevelTouchSummary> summaries = store.summariesForSymbol(symbol);
    for (const LevelObject& level : store.forSymbol(symbol)) {
        if (summaries.value(level.id).touchCount < 1)
            continue;
        if (level.price1 > 0)
            prices.append(level.price1);
        if (level.kind == LevelKind::Zone && level.price2 > 0)
            prices.append(level.price2);
    }
    return prices;
}

} // namespace

void installLevelsBoardSources() {
    // The measured edge narrows to the trader's scored levels: levels with a recorded touch.
    setScoredLevelPriceSource([](const QString& symbol) { return lbpTouchedPrices(LevelsStore::instance(), symbol); });
    setLevelsBoardSource([] {
        LevelsStore& store = LevelsStore::instance();
        LevelsBoardData d;
        d.available = true;
        d.byKind = store.scorecardByKind();
        d.bySymbol = store.scorecardBySymbol();
        d.reactions = store.reactionDistribution(QString(), -1);
        d.decay = store.decayAnalysis(QString(), -1);
        d.best = store.bestArchetype(QString(), 5);
        for (const LevelScorecard& card : std::as_const(d.bySymbol)) {
            if (card.symbol.isEmpty() || card.totalTouches < 1)
                continue;
            const QList<double> prices = lbpTouchedPrices(store, card.symbol);
            if (!prices.isEmpty())
                d.levelPrices[card.symbol.toUpper()] += prices;
        }
        return d;
    });
}

} // namespace quorvane
