// The trailing stop's level over a list of bars: one stop value per bar by one of five
// methods sharing a Wilder ATR and a start offset, the newest level, the bar timing the gate
// reads, and the distance of the close to the level. No side effects.
#pragma once

#include "engine_bridge/QuorvaneBar.h"

#include <cstdint>
#include <vector>

namespace quorvane {

enum class TrailMethod : int { AtrK = 0, Chandelier = 1, ParabolicSar = 2, SwingLow = 3, PercentRetrace = 4 };

struct TrailLevels {
    std::vector<double> closes, highs, lows;
    std::vector<double> trail; // one per bar, NaN where nothing was computed
    double level = 0;          // newest finite trail value (NaN when none)
    bool levelValid = false;
    double lastClose = 0;
    int64_t lastBarMs = 0;
    int64_t barIntervalMs = 0; // 0 when unknown
    double distance = 0;
    double distancePercent = 0;
};

// The fewest bars a trail needs for lookback n.
int trailMinimumBars(int n);
// Seconds or milliseconds since the epoch, read as the engine writes bar times, in whole
// seconds.
int64_t trailBarSeconds(int64_t time);

// The caller supplies at least trailMinimumBars(n) bars, oldest first; fewer give no level.
TrailLevels computeTrailLevels(const std::vector<QuorvaneBar>& bars, int method, double k, int n, bool longSide);

} // namespace quorvane
