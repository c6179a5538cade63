// What the chart tests set where a real frame or gesture would: a locked range, a plot rectangle
// and the price at the right edge, through the chart's own interface.
#pragma once

#include "chart/ChartParts.h"
#include "chart/ChartSurface.h"
#include "chart/ChartView.h"
#include "chart/ChartDrawingTools.h"
#include "chart/ChartFrameCaches.h"
#include "chart/ChartFramePacing.h"
#include "chart/ChartNavigation.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartStudies.h"
#include "chart/ChartSeries.h"
#include "chart/DepthHeatLayer.h"
#include "chart/StudyOverlayFrame.h"
#include "chart/VolConesPainter.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "render/canvas/SkPicture.h"

#include <QList>
#include <QSet>

#include <vector>

namespace quorvane {

namespace charttest {

// A price range the trader locked, landed at once (no easing towards it).
inline void lockRange(ChartParts& c, double lo, double hi) {
    ChartView& v = c.view();
    v.showRange(lo, hi);
    v.restoreScale({true, true, lo, hi});
    c.markDirty();
}

// The plot rectangle a frame of another size would lay out.
inline void setPlot(ChartParts& c, float left, float top, float width, float height) {
    c.view().setPlotForTest(left, top, width, height);
}

// The price the trader reads at the right edge: the last print, else the close of the newest bar
// in view.
inline double lastClose(const ChartParts& c) {
    const ChartBarsView bars = c.barsInView();
    return c.series().lastTradePrice() > 0 ? c.series().lastTradePrice() : bars.rows[bars.end() - 1].ha_close;
}

} // namespace charttest

} // namespace quorvane
