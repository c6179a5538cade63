// See LevelsBoardProvider.h.
#include "levels/LevelsBoardProvider.h"

#include "data/MeasuredEdge.h"
#include "journal/LevelsBoardSource.h"
#include "levels/LevelsStore.h"
#include "market/Instruments.h"

namespace quorvane {

// Both reads happen once per call and are joined by level id. The prices come out in the store's
// level order, unsorted, and two levels at one price give it twice.
QList<double> touchedLevelPrices(LevelsStore& store, const QString& symbol) {
    QList<double> prices;
    const bool belowZero = canTradeBelowZero(symbol);
    const QHash<qint64, LevelTouchSummary> summaries = store.summariesForSymbol(symbol);
    for (const LevelObject& level : store.forSymbol(symbol)) {
        if (summaries.value(level.id).touchCount < 1)
            continue;
        if (isMarketPrice(level.price1, belowZero))
            prices.append(level.price1);
        // Tested apart from price 1, so a zone whose first price is refused can still give its
        // second.
        if (level.kind == LevelKind::Zone && isMarketPrice(level.price2, belowZero))
            prices.append(level.price2);
    }
    return prices;
}

// Neither source captures anything: the store is looked up when a source is called, so installing
// them does not itself open it.
void installLevelsBoardSources() {
    // The measured edge narrows to the trader's scored levels: levels with a recorded touch.
    setScoredLevelPriceSource([](const QString& symbol) { return touchedLevelPrices(LevelsStore::instance(), symbol); });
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
            const QList<double> prices = touchedLevelPrices(store, card.symbol);
            // Symbols differing only in case share one entry: prices under "es" and "ES" are both
            // appended to "ES". A symbol without prices gets no entry.
            if (!prices.isEmpty())
                d.levelPrices[card.symbol.toUpper()] += prices;
        }
        return d;
    });
}

} // namespace quorvane
