// The chart's side of dealer gamma: the owner's pushes land in the gamma data (a change asks for
// a frame, and one the chart layer records drops its caches), and the ladder and the key levels
// are handed the frame as it stands each time they are asked, as the motion picture paints the
// ladder over another view than the screen's.
#include "chart/ChartOverlays.h"
#include "chart/ChartCanvasV3.h"
#include "chart/ChartView.h"
#include "chart/ChartFrameCaches.h"
#include "chart/ChartSeries.h"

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
void ChartOverlays::fillPlotFrame(Inputs& in) const {
    const ChartView::Layout lay = m_chart.view().layout();
    in.plotLeft = lay.plotLeft;
    in.plotTop = lay.plotTop;
    in.plotWidth = lay.plotWidth;
    in.plotHeight = lay.plotHeight;
    in.shownLo = lay.shownPriceLo;
    in.shownHi = lay.shownPriceHi;
    in.visibleCount = lay.visibleCount;
    in.tickSize = m_chart.series().tickSize();
}

GammaLadderLayer& ChartOverlays::gammaLadder() const {
    GammaLadderLayer::Inputs in;
    fillPlotFrame(in);
    in.lastPrice = m_chart.series().lastTradePrice();
    in.profileLane = m_profileLayer->visibleEnabled();
    in.theme = &m_chart.chartTheme();
    m_gammaLadder->setInputs(in);
    return *m_gammaLadder;
}

ChartEdgeLanes ChartOverlays::edgeLanes() const { return gammaLadder().lanes(); }

// The plates read the session box where the last frame put it, and the profile and the shelves
// only where a level needs them.
GexLevelsLayer& ChartOverlays::gexLevelsLayer() const {
    GexLevelsLayer::Inputs in;
    fillPlotFrame(in);
    in.decimals = ChartCanvasV3::decimalsForTick(m_chart.series().tickSize());
    in.symbol = m_chart.symbol();
    in.lanes = edgeLanes();
    std::copy_n(sessionStatsBox(), 4, in.sessionBox);
    in.profiles = &profileLayer();
    in.heat = m_heatLayer;
    in.nowMs = m_chart.series().nowMs();
    in.theme = &m_chart.chartTheme();
    m_gexLevels->setInputs(in);
    return *m_gexLevels;
}

void ChartCanvasV3::setGexEnabled(bool on) { layers().get<ChartGexData>().setLevelsEnabled(on); }

} // namespace quorvane
