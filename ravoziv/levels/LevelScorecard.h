// The accumulation of the level-touch join into scorecard rows (the records are in
// market/LevelScorecard.h).
#pragma once

#include "market/LevelScorecard.h"

namespace quorvane {

// Adds one join entry to a group, and turns a group into its row.
void accIngest(BucketAcc& acc, const LvlTouchJoin& entry);
LevelScorecard accFinish(const BucketAcc& acc);

} // namespace quorvane
