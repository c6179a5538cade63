// The last print a ladder counted (or a replay marked): its price, when, and its side. A plain
// value the trade ingest writes and the price column, the follow step and the order gestures read.
#pragma once

#include <cstdint>

namespace quorvane {

struct LadderLastTrade {
    double price = 0.0;
    int64_t atMs = 0;
    bool buy = true;
};

} // namespace quorvane
