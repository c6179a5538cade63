// The map's ranked signals: what its layers know turned into a short list of tradeable
// observations, each naming the instrument it bears on. Pure: rebuilt from the data each frame.
#pragma once

#include <QString>

#include <vector>

#include "panels/world_map/WorldMapRecords.h"

namespace quorvane::worldmap {

struct Signal {
    QString title;
    QString detail;
    QString symbol;    // empty when no instrument applies
    int score = 0;     // 0 .. 99, the rank
    int direction = 0; // +1 long, -1 short, 0 neutral
};

inline constexpr size_t kMaxSignals = 9;

// Every rule in order, ranked by score (highest first), at most nine.
std::vector<Signal> rankedSignals(const WorldMapData& d);

} // namespace quorvane::worldmap
