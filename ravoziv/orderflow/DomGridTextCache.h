// Formatted price and size texts of the ladder's rows with their measured widths, kept
// between frames by the price and size columns so an unchanged row is neither formatted nor
// measured again.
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

// What the cached texts of a column were formatted for: a new row count, row height, price
// format or tick starts every text afresh.
struct DomGridTextKey {
    int rowCount = -1;
    float rowHeight = -1.0f;
    int decimals = -1;
    bool thirtySeconds = false;
    double tick = -1.0;

    // True when the key changed (the caller drops its texts).
    bool sync(int rows, float height, int decimalsIn, bool thirtySecondsIn, double tickIn) {
        if (rows == rowCount && height == rowHeight && decimalsIn == decimals && thirtySecondsIn == thirtySeconds &&
            tickIn == tick)
            return false;
        rowCount = rows;
        rowHeight = height;
        decimals = decimalsIn;
        thirtySeconds = thirtySecondsIn;
        tick = tickIn;
        return true;
    }
};

} // namespace quorvane
