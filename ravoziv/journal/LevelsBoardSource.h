// What the journal's levels board shows, asked of the levels floor above the journal: the five
// scorecards of the trader's drawn levels and the prices of the levels that were touched,
// computed afresh on every call. Without a source the board has nothing to show and says so.
#pragma once

#include "market/LevelScorecard.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace quorvane {

struct LevelsBoardData {
    bool available = false; // a source answered (the levels store exists)
    QList<LevelScorecard> byKind;
    QList<LevelScorecard> bySymbol;
    ReactionHistogram reactions;
    QList<DecayBucket> decay;
    ArchetypePick best;
    // Upper-cased symbol to the prices of its levels touched at least once (both edges of a
    // zone); symbols without such a level have no entry.
    QHash<QString, QList<double>> levelPrices;
};

using LevelsBoardSource = std::function<LevelsBoardData()>;
void setLevelsBoardSource(LevelsBoardSource source);
LevelsBoardData levelsBoardData();

} // namespace quorvane
