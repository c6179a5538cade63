// The rows a ladder shows and how they map to prices: how many, each row's price and book
// cells, the centre and the scroll, whether the window follows the market (and stays centred),
// the tick and its grouping, where the rows sit on the widget, and whether that layout is
// current. The host's viewport; the columns read it through the frame view, by value.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "market/Instruments.h"
#include "orderflow/DomLadderTypes.h"
#include "orderflow/DomRowGeometry.h"

namespace quorvane {

// Where a frame put the rows: the row and price a point meets. A click is read against the rows
// the trader saw, so a book that recentred the ladder, or a wheel that scrolled it, since the
// last frame cannot move the order onto the neighbouring price the next frame would show there.
struct LadderRowsPlaced {
    double centerPrice = 0.0;
    bool centred = false;   // a centre is placed (crude's may be at 0 or below)
    bool belowZero = false; // the symbol trades below zero, so a row there has a price
    double step = 0.0;
    int scrollTicks = 0;
    int rowCount = 0;
    float rowsTop = 0.0f;
    float rowHeight = 0.0f;
    double scrollFrac = 0.0;

    // The row under y, -1 for none; a row too thin to show its price is never the target of a click.
    int rowAt(double y) const {
        const double h = rowHeight;
        if (h <= 0 || !domRowReadable(rowHeight))
            return -1;
        const double off = std::fabs(scrollFrac * h) > 0.01 ? scrollFrac * h : 0.0;
        const double yy = y - rowsTop - off;
        if (yy < 0)
            return -1;
        const int r = int(yy / h);
        return (r >= 0 && r < rowCount) ? r : -1;
    }
    // The price of row r as the rows are built (the top row the highest), 0 for none: a row at
    // or below zero has none, except below zero on a market that trades there.
    double priceOf(int r) const {
        if (r < 0 || r >= rowCount || !(step > 0) || !centred)
            return 0.0;
        const double p = centerPrice + double(rowCount / 2 + scrollTicks - r) * step;
        return isMarketPrice(p, belowZero) ? p : 0.0;
    }
    double priceAt(double y) const { return priceOf(rowAt(y)); }
};

struct LadderRowWindow {
    int rowCount = 60;
    std::vector<DomLadderTypes::LadderRow> rows;
    double centerPrice = 0.0;
    // A centre is placed: 0 is a price the rows of a spread or of crude crossing zero centre on.
    bool centred = false;
    // The symbol trades below zero (crude, a calendar spread): its rows, book and prints there
    // are prices; a share's or a coin's are none.
    bool belowZero = false;
    int scrollTicks = 0;
    double scrollFrac = 0.0;
    bool followPrice = true;
    bool keepCentered = false;
    int64_t lastFollowStepMs = 0; // the follow step's last move onto the market
    double tickSize = 0.0;
    double baseTick = 0.25;
    double contractTick = 0.0; // the contract table's tick for the symbol, 0 when it holds none
    int tickGroup = 1;
    float rowsTop = 0.0f;
    float rowHeight = 0.0f;
    bool layoutValid = false;

    LadderRowsPlaced placed(double step) const {
        return {centerPrice, centred, belowZero, step, scrollTicks, rowCount, rowsTop, rowHeight, scrollFrac};
    }
};

} // namespace quorvane
