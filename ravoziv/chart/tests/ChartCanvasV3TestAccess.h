// What the chart tests set where a real frame or gesture would: the drawings' hit records and
// selection (a nested class the drawings declare and only their tests define), and a locked
// range, a plot rectangle and the price at the right edge through the chart's own interface.
#pragma once

#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3Surface.h"
#include "chart/ChartCanvasV3View.h"
#include "chart/ChartCanvasV3Drawings.h"
#include "chart/ChartCanvasV3FrameCaches.h"
#include "chart/ChartCanvasV3FramePacing.h"
#include "chart/ChartCanvasV3Navigation.h"
#include "chart/ChartCanvasV3Overlays.h"
#include "chart/ChartCanvasV3Studies.h"
#include "chart/ChartCanvasV3Series.h"
#include "chart/DepthHeatLayer.h"
#include "chart/StudyOverlayFrame.h"
#include "chart/VolConesPainter.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "render/canvas/SkPicture.h"

#include <QList>
#include <QSet>

#include <vector>

namespace quorvane {

// The drawings (ChartCanvasV3Drawings.h): painted hit records of exact geometry, a drag or a
// selection as a gesture leaves them, and a list no owner pushed.
struct ChartCanvasV3::Drawings::TestAccess {
    static void setHits(Drawings& d, const QList<LevelHit>& hits) { d.m_levelHits = hits; }
    static void setLevelDragMode(Drawings& d, int mode) { d.m_levelDragMode = mode; }
    static void setSelection(Drawings& d, const QSet<qint64>& ids, qint64 primary) {
        d.m_selectedIds = ids;
        d.m_primarySelectedId = primary;
    }
    static void setLevelsRaw(Drawings& d, const QList<LevelObject>& levels) { d.m_levels = levels; }
};

namespace charttest {

// A price range the trader locked, landed at once (no easing towards it).
inline void lockRange(ChartCanvasV3& c, double lo, double hi) {
    ChartCanvasV3::View& v = c.view();
    v.scaleLocked = true;
    v.priceRangeValid = true;
    v.priceRangeLo = v.shownPriceLo = lo;
    v.priceRangeHi = v.shownPriceHi = hi;
    c.markDirty();
}

// The plot rectangle a frame of another size would lay out.
inline void setPlot(ChartCanvasV3& c, float left, float top, float width, float height) {
    ChartCanvasV3::View& v = c.view();
    v.plotLeft = left;
    v.plotTop = top;
    v.plotWidth = width;
    v.plotHeight = height;
}

// The price the trader reads at the right edge: the last print, else the close of the newest bar
// in view.
inline double lastClose(const ChartCanvasV3& c) {
    const ChartBarsView bars = c.barsInView();
    return c.series().lastTradePrice() > 0 ? c.series().lastTradePrice() : bars.rows[bars.end() - 1].ha_close;
}

} // namespace charttest

} // namespace quorvane
