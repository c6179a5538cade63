// The translucent fill under the closes in view, from the up colour when the view rose (else the
// down colour) at the highest close fading to nothing at the plot's bottom: a pass of the chart
// layer's recording under the candles.
#pragma once

#include <cstdint>

class SkCanvas;
struct QuorvaneChartV2HaBar;

namespace quorvane {

struct ChartTheme;
struct CoordinateMapper;

struct ChartAreaFill {
    const QuorvaneChartV2HaBar* rows = nullptr;
    uint64_t rowCount = 0; // the forming bar included; it is left out of the fill
    uint64_t visibleFirst = 0, visibleCount = 0;
    float plotLeft = 0, plotTop = 0, plotWidth = 0, plotHeight = 0;
    const ChartTheme* theme = nullptr;

    void paint(SkCanvas* canvas, const CoordinateMapper& mapper) const;
};

} // namespace quorvane
