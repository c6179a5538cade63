#pragma once

// A box drawn over a chart's plot (the Trend Architect table, the session statistics) keeps to
// its corner so the candles stay the chart's, folds to its title row on a click, and keeps
// clear of the other boxes.

namespace quorvane {

// The most of the plot's width and of its height one box may take.
inline constexpr float kChartCornerShare = 0.5f;
// The gap kept between two boxes and between a box and the plot's edge.
inline constexpr float kChartBoxGap = 6.0f;

// Whether a box of w x h may be drawn over a plot of plotW x plotH at that share.
inline bool fitsChartCorner(float w, float h, float plotW, float plotH, float share = kChartCornerShare) {
    return w <= share * plotW && h <= share * plotH;
}

} // namespace quorvane
