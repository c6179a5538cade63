// How many price rows a ladder of a given scene height shows and how tall they are. A short
// ladder keeps its rows tall enough to carry their text and shows fewer of them around the
// centred price, rather than squeezing a fixed count into slivers without prices or sizes.
#pragma once

namespace quorvane {

// The least row height at which every row text of the ladder is drawn (the reconstructed
// tape's labels need the most; prices and sizes appear from 9 pixels).
inline constexpr float kDomReadableRowPx = 10.0f;

// The ladder window's floor: the price, bid and ask columns across (narrowed, every other column
// stepped aside), two readable rows with the header, footer and order strip down. A narrow or
// short dock lays the ladder out in what it has; a larger floor would make the dock scroll it
// sideways (no price or ask column in a Minimal DOM's column) or down (the BUY/SELL strip gone).
inline constexpr int kDomMinimumWidth = 120;
inline constexpr int kDomMinimumHeight = 130;

struct DomRowGeometry {
    int rowCount = 0;
    float rowHeight = 0;
    float rowsTop = 0;
};

// Rows of the scene `sceneHeight` pixels high: 26 pixels above the first row for the header
// and the column headers, 14 for the footer and 46 below the rows. Up to 200 rows of at most
// 14 pixels; at least 60 while they fit at the readable height, otherwise as many as fit
// there (an even count, at least 2).
DomRowGeometry domRowGeometry(int sceneHeight);

// True when a row of this height shows its price and sizes, so an order click on it lands on
// a price the trader can read.
inline bool domRowReadable(float rowHeight) { return rowHeight >= kDomReadableRowPx; }

} // namespace quorvane
