// The rows a ladder shows and how they map to prices: how many, each row's price and book
// cells, the centre and the scroll, whether the window follows the market (and stays centred),
// the tick and its grouping, where the rows sit on the widget, and whether that layout is
// current. The host's viewport; the columns read it through the frame view, by value.
#pragma once

#include <cstdint>
#include <vector>

#include "orderflow/DomLadderTypes.h"

namespace quorvane {

struct LadderRowWindow {
    int rowCount = 60;
    std::vector<DomLadderTypes::LadderRow> rows;
    double centerPrice = 0.0;
    int scrollTicks = 0;
    double scrollFrac = 0.0;
    bool followPrice = true;
    bool keepCentered = false;
    int64_t lastFollowStepMs = 0; // the follow step's last move onto the market
    double tickSize = 0.0;
    double baseTick = 0.25;
    int tickGroup = 1;
    float rowsTop = 0.0f;
    float rowHeight = 0.0f;
    bool layoutValid = false;
};

} // namespace quorvane
