#pragma once

#include <algorithm>
#include <cstdint>

// A box drawn over a chart's plot (the Trend Architect table, the session statistics) keeps to
// its corner so the candles stay the chart's, folds to its title row on a click, and keeps
// clear of the other boxes, of the newest bars and of the gamma levels' labels; where no place is
// clear at a small size the box gives way and is left out.

namespace quorvane {

// The most of the plot's width and of its height one box may take.
inline constexpr float kChartCornerShare = 0.5f;
// The gap kept between two boxes and between a box and the plot's edge.
inline constexpr float kChartBoxGap = 6.0f;

// Whether a box of w x h may be drawn over a plot of plotW x plotH at that share.
inline bool fitsChartCorner(float w, float h, float plotW, float plotH, float share = kChartCornerShare) {
    return w <= share * plotW && h <= share * plotH;
}

// The newest bars a box never covers: the last half hour of a minute chart, whatever the size.
inline constexpr int kChartNewestBars = 30;

// The left edge of the newest bars' stretch of the plot (the boxes keep left of it): the x where
// the kChartNewestBars-th bar from the last starts, when the last bar is in view; the plot's
// right edge when the trader has scrolled back and the newest bars are out of view.
inline float chartNewestBarsLeft(float plotLeft, float plotWidth, double firstPos, double barWidth,
                                 uint64_t rowCount) {
    const float right = plotLeft + plotWidth;
    if (rowCount == 0 || !(barWidth > 0))
        return right;
    const double lastRight = double(plotLeft) + (double(rowCount) - firstPos) * barWidth;
    if (lastRight < double(plotLeft) || lastRight > double(right) + barWidth)
        return right;
    const double first = rowCount > uint64_t(kChartNewestBars) ? double(rowCount - kChartNewestBars) : 0.0;
    const double x = double(plotLeft) + (first - firstPos) * barWidth;
    return float(std::clamp(x, double(plotLeft), double(right)));
}

} // namespace quorvane
