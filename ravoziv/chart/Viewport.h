// Which bars a chart shows and how wide each slot is (`Viewport`), price to pixel for one pane
// (`CoordinateMapper`) and bar to pixel along the time axis (`ChartTimeMapper`). Plain values
// shared by every chart pass.
#pragma once

#include <cstdint>

namespace quorvane {

struct Viewport {
    uint64_t first = 0; // workspace row in the leftmost slot
    double frac = 0.0;  // fractional part of the scroll position, 0 <= frac < 1
    uint64_t visibleBars = 120;
    float barWidth = 0.0f; // 0 or less: fit the plot

    static constexpr float kMaxBarWidth = 64.0f;
    static constexpr int kRightEmptySlots = 24;

    double position() const { return double(first) + frac; }
    // The largest scroll position for a series of `count` rows.
    double maxFirst(uint64_t count) const;
    // The narrowest slot a zoom may reach on a plot of `plotWidth`.
    static float minBarWidth(float plotWidth, uint64_t count);
    // The slot width in use: `barWidth`, or the fitted one (never wider than `kMaxBarWidth`).
    float slotWidth(float plotWidth) const;
    // How many slots of `slot` a plot of `plotWidth` holds, within the 10 to 5000 a view keeps.
    static uint64_t barsFitting(float plotWidth, float slot);

    void setFirstClamped(double pos, uint64_t count);
    void panByBars(double delta, uint64_t count) { setFirstClamped(position() + delta, count); }
    void setBarWidthAnchored(float width, float anchorX, float plotLeft, float plotWidth, uint64_t count);
    void zoomTimeAxis(float factor, float anchorX, float plotLeft, float plotWidth, uint64_t count);
    bool reflowForWidth(float plotWidth, uint64_t count);
    void absorbPrepend(uint64_t added, uint64_t count);
};

struct CoordinateMapper {
    float plotLeft = 0, plotTop = 0, plotHeight = 0;
    // Prices in double: in single precision a share near 712,345 (ulp 0.0625) has no span left for
    // a flat bar's fitted range of a fraction of a cent, and its candle filled the whole plot.
    double priceHi = 1;
    float barWidth = 1;
    double firstPos = 0;
    double priceSpan = 1;
    bool logScale = false;
    bool inverted = false;
    double logHi = 0;
    double logSpan = 1;

    float priceToY(double price) const;
    double yToPrice(float y) const;
    float xForRow(double row) const { return float(plotLeft + (row - firstPos + 0.5) * barWidth); }
};

struct ChartTimeMapper {
    float plotLeft = 0;
    double firstPos = 0;   // the scroll position in bars
    float slotWidth = 1;   // the bar slot width in use
    int scrollShiftPx = 0; // round(-frac x slot width): what the bars drawn at whole slots shift by

    // The centre of a bar's slot.
    float xForRow(double row) const { return float(plotLeft + (row - firstPos + 0.5) * slotWidth); }
    // The scroll position (in bars, fractional) under an x.
    double rowAtX(float x) const;
    // The width of a candle body in the slot: a gap between neighbours that grows with the slot.
    float bodyWidth() const;
};

} // namespace quorvane
