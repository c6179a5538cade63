// Formatted price and size texts of the ladder's rows with their measured widths, kept
// between frames so an unchanged row is neither formatted nor measured again.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace quorvane {

struct DomPriceCellText {
    double price = std::numeric_limits<double>::quiet_NaN();
    float width = -1.0f;
    float width2 = -1.0f;
    uint8_t length = 0;
    char text[24] = {};
};

struct DomSizeCellText {
    uint32_t size = 0;
    float width = -1.0f;
    uint8_t length = 0;
    char text[12] = {};
};

struct DomGridTextCache {
    int rowCount = -1;
    float rowHeight = -1.0f;
    int decimals = -1;
    bool thirtySeconds = false;
    double tick = -1.0;
    std::vector<DomPriceCellText> prices;
    std::vector<DomSizeCellText> bids;
    std::vector<DomSizeCellText> asks;

    // Keeps the texts while the key is unchanged; otherwise starts every entry afresh.
    void sync(int rows, float height, int decimalsIn, bool thirtySecondsIn, double tickIn) {
        if (rows == rowCount && height == rowHeight && decimalsIn == decimals && thirtySecondsIn == thirtySeconds &&
            tickIn == tick)
            return;
        rowCount = rows;
        rowHeight = height;
        decimals = decimalsIn;
        thirtySeconds = thirtySecondsIn;
        tick = tickIn;
        const size_t n = rows > 0 ? static_cast<size_t>(rows) : 0;
        prices.assign(n, DomPriceCellText{});
        bids.assign(n, DomSizeCellText{});
        asks.assign(n, DomSizeCellText{});
    }
};

} // namespace quorvane
