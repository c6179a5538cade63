// The chart's side of the volume profiles (VolumeProfileLayer): the frame it hands the passes.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3View.h"
#include "chart/ChartCanvasV3Series.h"

#include "chart/ChartEdgeLanes.h"
#include "chart/VolumeProfileLayer.h"
#include "market/SessionTemplate.h"

namespace quorvane {

// ---------------------------------------------------------------- volume profiles

// The passes read the frame as it stands when they paint (the motion picture paints them over
// another view than the screen's), so the layer is handed it each time.
VolumeProfileLayer& ChartCanvasV3::profileLayer() const {
    VolumeProfileLayer::Inputs in;
    in.rows = m_series->rows();
    in.rowCount = m_series->rowCount();
    in.workspaceGeneration = m_series->workspaceGeneration();
    in.dataGeneration = m_series->dataGeneration();
    in.visibleFirst = m_view->visibleFirst;
    in.visibleCount = m_view->visibleCount;
    in.shownLo = m_view->shownPriceLo;
    in.shownHi = m_view->shownPriceHi;
    in.plotLeft = m_view->plotLeft;
    in.plotTop = m_view->plotTop;
    in.plotWidth = m_view->plotWidth;
    in.plotHeight = m_view->plotHeight;
    in.sessions = m_series->sessionTemplate() ? m_series->sessionTemplate() : sessionTemplateForSymbol(m_symbol);
    in.tickSize = m_series->tickSize();
    in.decimals = decimalsForTick(m_series->tickSize());
    in.liveFoldGate = m_series->liveBar().foldGate();
    in.theme = &m_theme;
    in.profileRight = m_view->plotLeft + m_view->plotWidth;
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
// layer tells the chart of a switch that moved (buildLayers).
void ChartCanvasV3::setVolumeProfileEnabled(bool on) { m_profileLayer->setVisibleEnabled(on); }

bool ChartCanvasV3::isVolumeProfileEnabled() const { return m_profileLayer->visibleEnabled(); }

} // namespace quorvane
