// The chart's side of the volume profiles (VolumeProfileLayer): the frame it hands the passes.
#include "chart/ChartCanvasV3Layers.h"
#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3View.h"
#include "chart/ChartCanvasV3Series.h"

#include "chart/ChartEdgeLanes.h"
#include "chart/ChartLayerList.h"
#include "chart/VolumeProfileLayer.h"
#include "market/SessionTemplate.h"

namespace quorvane {

// ---------------------------------------------------------------- volume profiles

// The passes read the frame as it stands when they paint (the motion picture paints them over
// another view than the screen's), so the layer is handed it each time.
VolumeProfileLayer& ChartCanvasV3::Overlays::profileLayer() const {
    const ChartCanvasV3& c = m_chart;
    VolumeProfileLayer::Inputs in;
    in.rows = c.m_series->rows();
    in.rowCount = c.m_series->rowCount();
    in.workspaceGeneration = c.m_series->workspaceGeneration();
    in.dataGeneration = c.m_series->dataGeneration();
    in.visibleFirst = c.m_view->visibleFirst;
    in.visibleCount = c.m_view->visibleCount;
    in.shownLo = c.m_view->shownPriceLo;
    in.shownHi = c.m_view->shownPriceHi;
    in.plotLeft = c.m_view->plotLeft;
    in.plotTop = c.m_view->plotTop;
    in.plotWidth = c.m_view->plotWidth;
    in.plotHeight = c.m_view->plotHeight;
    in.sessions = c.m_series->sessionTemplate() ? c.m_series->sessionTemplate() : sessionTemplateForSymbol(c.m_symbol);
    in.tickSize = c.m_series->tickSize();
    in.decimals = decimalsForTick(c.m_series->tickSize());
    in.liveFoldGate = c.m_series->liveBar().foldGate();
    in.theme = &c.m_theme;
    in.profileRight = c.m_view->plotLeft + c.m_view->plotWidth;
    if (m_profileLayer->visibleEnabled()) {
        const ChartEdgeLanes lanes = edgeLanes();
        const float* pr = lanes.profileRect;
        if (pr[0] < pr[2] && pr[1] < pr[3])
            in.profileRight = pr[2];
    }
    m_profileLayer->setInputs(in);
    return *m_profileLayer;
}

// The point of control belongs to the profile pass; without the pass there is none to show. The
// layer tells the chart of a switch that moved (the layer rows' constructor).
void ChartCanvasV3::setVolumeProfileEnabled(bool on) { layers().get<VolumeProfileLayer>().setVisibleEnabled(on); }

} // namespace quorvane
