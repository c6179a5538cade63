// The state machine of one drawn level: fed one (time, price) at a time, it hands back a
// completed touch row whenever a visit to the level resolves as respected, broken, merely
// touched, or retested after a break. It knows nothing of storage or threads.
#pragma once

#include "market/LevelObject.h"

#include <cstdint>
#include <functional>

namespace quorvane {

class LevelTouchClassifier {
public:
    enum State : int32_t { Idle = 0, AtLevel = 1, AfterBreak = 2 };

    // The largest reaction a visit must reach to count as respected, in ticks (4, less 1e-9).
    static constexpr double kRespectTicks = 3.999999999;
    // A trend line is active from 6 h before its earlier anchor to 6 h after its later one.
    static constexpr int64_t kTrendWindowMs = 21600000;

    LevelTouchClassifier(const LevelObject& level, double tickSize);

    // Feeds one price; calls `emitRow` at most once, for the visit this price resolves. A price
    // the level's market does not carry (0, and below 0 but for crude and its kin) changes nothing.
    void onTick(int64_t tMs, double price, TouchSource source,
                const std::function<void(const LevelTouchRow&)>& emitRow);

    // The level's band at a time; false when the level is not active then.
    bool bandAt(int64_t tMs, double* top, double* bottom) const;

    LevelObject level;
    double tickSize = 0.01;
    bool belowZero = false; // the level's symbol trades below zero
    bool hasLast = false;
    double lastPrice = 0;
    int32_t state = Idle;
    int64_t touchStartMs = 0;
    bool fromAbove = false;
    double peakReactionTicks = 0;
    double peakMfeTicks = 0;
    bool isRetest = false;
    double entryPrice = 0;

private:
    void clearVisit();
};

} // namespace quorvane
