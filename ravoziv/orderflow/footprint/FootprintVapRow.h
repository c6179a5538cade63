// One traded price of a footprint bar as the window paints it: the engine's row, or the forming
// bar's row with the live prints since the last build added in.
#pragma once

#include <cstdint>

namespace quorvane {

struct FootprintV2VapRowView {
    double price = 0;
    double buyVolume = 0;
    double sellVolume = 0;
    uint32_t tradeCount = 0;
};

} // namespace quorvane
