// The chart's side of dealer gamma: the owner's pushes land in the gamma data (a change asks for
// a frame, and one the chart layer records drops its caches), and the ladder and the key levels
// are handed the frame as it stands each time they are asked, as the motion picture paints the
// ladder over another view than the screen's.
#include "chart/ChartCanvasV3Layers.h"
#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3View.h"
#include "chart/ChartCanvasV3FrameCaches.h"
#include "chart/ChartCanvasV3Series.h"

#include "chart/ChartEdgeLanes.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartGexData.h"
#include "chart/DepthHeatLayer.h"
#include "chart/GammaLadderLayer.h"
#include "chart/GexLevelsLayer.h"
#include "chart/VolumeProfileLayer.h"

#include <algorithm>

namespace quorvane {

template <typename Inputs>
void ChartCanvasV3::Overlays::fillPlotFrame(Inputs& in) const {
    const ChartCanvasV3& c = m_chart;
    in.plotLeft = c.m_view->plotLeft;
    in.plotTop = c.m_view->plotTop;
    in.plotWidth = c.m_view->plotWidth;
    in.plotHeight = c.m_view->plotHeight;
    in.shownLo = c.m_view->shownPriceLo;
    in.shownHi = c.m_view->shownPriceHi;
    in.visibleCount = c.m_view->visibleCount;
    in.tickSize = c.m_series->tickSize();
}

GammaLadderLayer& ChartCanvasV3::Overlays::gammaLadder() const {
    const ChartCanvasV3& c = m_chart;
    GammaLadderLayer::Inputs in;
    fillPlotFrame(in);
    in.lastPrice = c.m_series->lastTradePrice();
    in.profileLane = m_profileLayer->visibleEnabled();
    in.theme = &c.m_theme;
    m_gammaLadder->setInputs(in);
    return *m_gammaLadder;
}

ChartEdgeLanes ChartCanvasV3::Overlays::edgeLanes() const { return gammaLadder().lanes(); }

// The plates read the session box where the last frame put it, and the profile and the shelves
// only where a level needs them.
GexLevelsLayer& ChartCanvasV3::Overlays::gexLevelsLayer() const {
    const ChartCanvasV3& c = m_chart;
    GexLevelsLayer::Inputs in;
    fillPlotFrame(in);
    in.decimals = decimalsForTick(c.m_series->tickSize());
    in.symbol = c.m_symbol;
    in.lanes = edgeLanes();
    std::copy_n(sessionStatsBox(), 4, in.sessionBox);
    in.profiles = &profileLayer();
    in.heat = m_heatLayer;
    in.nowMs = c.m_series->nowMs();
    in.theme = &c.m_theme;
    m_gexLevels->setInputs(in);
    return *m_gexLevels;
}

void ChartCanvasV3::setGexEnabled(bool on) { layers().get<ChartGexData>().setLevelsEnabled(on); }

} // namespace quorvane
