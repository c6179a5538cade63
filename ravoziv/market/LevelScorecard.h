// The records of the level scorecards: how drawn levels behaved when price touched them, per
// kind or symbol, the spread of reactions, their force by age, and the kind with the best record.
// A touch counts as decided when it was respected or broken; touches and retests count as
// touches but never enter a rate. The levels store computes them; the journal's board shows them.
#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <limits>

namespace quorvane {

// One entry of the level-touch join; a level without touches yields one entry with touchKind -1.
struct LvlTouchJoin {
    int64_t levelId = 0;
    int32_t levelKind = 0;
    QString symbol;
    int64_t createdMs = 0;
    int64_t backfilledFromMs = 0;
    int32_t touchKind = -1;
    int64_t touchTsMs = 0;
    double reactionTicks = 0;
};

struct LevelScorecard {
    int32_t kind = -1; // -1 in a by-symbol row
    QString symbol;    // empty in a by-kind row
    int32_t levelCount = 0;
    int32_t totalTouches = 0;
    int32_t respectedCount = 0;
    int32_t brokenCount = 0;
    int32_t retestCount = 0;
    double respectRate = std::numeric_limits<double>::quiet_NaN();
    double breakRate = std::numeric_limits<double>::quiet_NaN();
    double avgReactionTicks = 0;
    double maxReactionTicks = 0;
    double avgAgeDays = 0;
    int64_t lastTouchMs = 0;
    int64_t scoredSinceMs = 0;
};

// The accumulator of one group while the join is walked.
struct BucketAcc {
    LevelScorecard card; // card.avgAgeDays holds the running sum of ages until finished
    double reactionSum = 0;
    int32_t reactionCount = 0;
    int32_t agedCount = 0;
    QSet<int64_t> levelIds;
    int64_t earliestBackfillMs = 0;
};

struct DecayBucket {
    QString label;
    int32_t levelCount = 0;
    int32_t touchCount = 0;
    int32_t respectedCount = 0;
    int32_t brokenCount = 0;
    double respectRate = std::numeric_limits<double>::quiet_NaN();
};

// Reactions in (0,1], (1,2], (2,4], (4,8], (8,16] and above 16 ticks, then those of 0 or less.
struct ReactionHistogram {
    std::array<int32_t, 6> buckets{};
    int32_t zeroReaction = 0;
};

struct ArchetypePick {
    int32_t kind = -1;
    double respectRate = std::numeric_limits<double>::quiet_NaN();
    int32_t decided = 0;
};

} // namespace quorvane
