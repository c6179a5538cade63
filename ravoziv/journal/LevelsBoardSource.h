// What the journal's levels board shows, asked of the levels floor above the journal: the five
// scorecards of the trader's drawn levels, computed afresh on every call. Without a source the
// board has nothing to show and says so.
#pragma once

#include "market/LevelScorecard.h"

#include <QList>

#include <functional>

namespace quorvane {

struct LevelsBoardData {
    bool available = false; // a source answered (the levels store exists)
    QList<LevelScorecard> byKind;
    QList<LevelScorecard> bySymbol;
    ReactionHistogram reactions;
    QList<DecayBucket> decay;
    ArchetypePick best;
};

using LevelsBoardSource = std::function<LevelsBoardData()>;
void setLevelsBoardSource(LevelsBoardSource source);
LevelsBoardData levelsBoardData();

} // namespace quorvane
