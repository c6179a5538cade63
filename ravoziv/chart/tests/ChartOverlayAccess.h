// Reaches the chart's private state where an overlay test must set up what a real frame would
// (the plot rectangle, a chart without a symbol).
#pragma once

#include "chart/ChartCanvasV3.h"
#include "engine_bridge/ChartV2Workspace.h"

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
    // The statistics the cone and band passes draw from, as they compute them.
    static bool sigma(ChartCanvasV3& c, double& sd) { return c.sigmaStats(sd); }
    static bool volCone(ChartCanvasV3& c, size_t& start, int& count, double& anchor) {
        double sigma = 0;
        return c.volConeStats(start, count, sigma, anchor);
    }
    static bool algoCone(ChartCanvasV3& c, int model, size_t& start, int& count, double& anchor) {
        const std::vector<double>* cum = nullptr;
        return c.algoConeStats(model, start, count, anchor, &cum);
    }
    static double lastClose(const ChartCanvasV3& c) {
        return c.lastTradePrice() > 0 ? c.lastTradePrice() : c.rows()[c.m_visibleFirst + c.m_visibleCount - 1].ha_close;
    }
};

} // namespace quorvane
