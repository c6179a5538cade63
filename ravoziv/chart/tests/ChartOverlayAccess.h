// Reaches the chart's private state where an overlay test must set up what a real frame would
// (the plot rectangle, a chart without a symbol).
#pragma once

#include "chart/ChartCanvasV3.h"

namespace quorvane {

class ChartOverlayAccess {
public:
    static void setPlot(ChartCanvasV3& c, float left, float top, float width, float height) {
        c.m_plotLeft = left;
        c.m_plotTop = top;
        c.m_plotWidth = width;
        c.m_plotHeight = height;
    }
    static void clearSymbol(ChartCanvasV3& c) { c.m_symbol.clear(); }
};

} // namespace quorvane
