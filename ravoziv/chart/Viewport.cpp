// Scroll and zoom arithmetic of the chart's bar window, and price mapping; see Viewport.h.
#include "chart/Viewport.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

// Converts between bars or prices and pixels, and keeps the scroll position in range. Panning,
// zooming, resizing and prepending all end in setFirstClamped, which limits the position by
// maxFirst and splits it into a row and a fraction, so visibleBars has to be updated before that
// call. With 1000 rows and 120 visible the limit is min(970, 904) = 904, which leaves 24 empty
// slots on the right.
double Viewport::maxFirst(uint64_t count) const {
    const double v = double(visibleBars);
    const double n = double(count);
    if (v >= n)
        return 0.0;
    return std::max(0.0, std::min(n - 0.25 * v, n - v + kRightEmptySlots));
}

float Viewport::minBarWidth(float plotWidth, uint64_t count) {
    if (count == 0)
        return 1.0f;
    return std::clamp(plotWidth / float(count + kRightEmptySlots), 1.0f, kMaxBarWidth);
}

float Viewport::slotWidth(float plotWidth) const {
    // A fitted view of a handful of bars keeps them at the widest slot a zoom reaches: one bar of
    // a new listing spread over the whole plot read as a wall, not a candle.
    return barWidth > 0 ? barWidth : std::min(plotWidth / float(std::max<uint64_t>(visibleBars, 1)), kMaxBarWidth);
}

void Viewport::setFirstClamped(double pos, uint64_t count) {
    // NaN would pass through clamp, and casting it to an integer is undefined.
    if (!std::isfinite(pos))
        pos = 0;
    pos = std::clamp(pos, 0.0, maxFirst(count));
    first = uint64_t(std::floor(pos));
    frac = pos - double(first);
}

uint64_t Viewport::barsFitting(float plotWidth, float slot) {
    return uint64_t(std::clamp(std::floor(plotWidth / slot), 10.0f, 5000.0f));
}

void Viewport::setBarWidthAnchored(float width, float anchorX, float plotLeft, float plotWidth, uint64_t count) {
    // Read before barWidth changes, as the anchor's bar is found with the old slot width.
    const float old = slotWidth(plotWidth);
    const float lower = minBarWidth(plotWidth, count);
    const float w = std::clamp(width, lower, kMaxBarWidth);
    const double pos = position();
    barWidth = w;
    visibleBars = barsFitting(plotWidth, w);
    const double offset = double(anchorX - plotLeft);
    // Keeps the bar under the anchor in place: from position 100, 300 px in, a slot going from 10
    // to 20 gives 100 + 30 - 15 = 115, and row 130 stays there unless the clamp steps in.
    setFirstClamped(pos + offset / std::max(double(old), 0.0001) - offset / double(w), count);
}

void Viewport::zoomTimeAxis(float factor, float anchorX, float plotLeft, float plotWidth, uint64_t count) {
    setBarWidthAnchored(factor * slotWidth(plotWidth), anchorX, plotLeft, plotWidth, count);
}

bool Viewport::reflowForWidth(float plotWidth, uint64_t count) {
    if (plotWidth <= 0 || barWidth <= 0)
        return false;
    const uint64_t next = barsFitting(plotWidth, barWidth);
    if (next == visibleBars)
        return false;
    const uint64_t old = visibleBars;
    double pos = position();
    // A view that reaches the newest bar holds its right edge: going from 100 to 80 bars moves the
    // position on by 20. Other views hold their left edge.
    if (first + old >= count)
        pos += double(old) - double(next);
    visibleBars = next;
    setFirstClamped(pos, count);
    return true;
}

void Viewport::absorbPrepend(uint64_t added, uint64_t count) {
    if (added == 0 || barWidth <= 0)
        return;
    setFirstClamped(position() + double(added), count);
}

float CoordinateMapper::priceToY(double price) const {
    double f;
    if (logScale)
        f = (logHi - std::log(std::max(price, 1e-12))) / logSpan;
    else
        f = (priceHi - price) / priceSpan;
    float y = float(plotTop + f * plotHeight);
    // Mirrors about the pane's middle: with top 10 and height 200, 60 becomes 160. The same step
    // undoes itself, so yToPrice applies it first.
    if (inverted)
        y = 2 * plotTop + plotHeight - y;
    return y;
}

double CoordinateMapper::yToPrice(float y) const {
    if (inverted)
        y = 2 * plotTop + plotHeight - y;
    const double f = double(y - plotTop) / double(plotHeight > 0 ? plotHeight : 1);
    if (logScale)
        return std::exp(logHi - f * logSpan);
    return priceHi - f * priceSpan;
}

double ChartTimeMapper::rowAtX(float x) const {
    // Whole numbers fall on slot edges, so the centre of row 7 gives 7.5.
    return firstPos + (x - plotLeft) / std::max(double(slotWidth), 0.0001);
}

float ChartTimeMapper::bodyWidth() const {
    const float w = slotWidth;
    const int gap = w < 3 ? 0 : (w <= 5 ? -1 : (w <= 11 ? -2 : -3));
    return float(std::max(1, int(std::floor(w)) + gap));
}

} // namespace quorvane
