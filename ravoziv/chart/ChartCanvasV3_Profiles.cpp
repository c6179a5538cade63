// The chart's side of the volume profiles (VolumeProfileLayer): the frame it hands the passes.
#include "chart/ChartOverlays.h"
#include "chart/ChartCanvasV3.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"

#include "chart/ChartEdgeLanes.h"
#include "chart/ChartLayerList.h"
#include "chart/VolumeProfileLayer.h"
#include "market/SessionTemplate.h"

namespace quorvane {

// ---------------------------------------------------------------- volume profiles

// The passes read the frame as it stands when they paint (the motion picture paints them over
// another view than the screen's), so the layer is handed it each time.
VolumeProfileLayer& ChartOverlays::profileLayer() const {
    const ChartSeries& series = m_chart.series();
    const ChartView::Layout lay = m_chart.view().layout();
    VolumeProfileLayer::Inputs in;
    in.rows = series.rows();
    in.rowCount = series.rowCount();
    in.workspaceGeneration = series.workspaceGeneration();
    in.dataGeneration = series.dataGeneration();
    in.visibleFirst = lay.visibleFirst;
    in.visibleCount = lay.visibleCount;
    in.shownLo = lay.shownPriceLo;
    in.shownHi = lay.shownPriceHi;
    in.plotLeft = lay.plotLeft;
    in.plotTop = lay.plotTop;
    in.plotWidth = lay.plotWidth;
    in.plotHeight = lay.plotHeight;
    in.sessions = series.sessionTemplate() ? series.sessionTemplate() : sessionTemplateForSymbol(m_chart.symbol());
    in.tickSize = series.tickSize();
    in.decimals = ChartCanvasV3::decimalsForTick(series.tickSize());
    in.liveFoldGate = series.liveBar().foldGate();
    in.theme = &m_chart.chartTheme();
    in.profileRight = lay.plotLeft + lay.plotWidth;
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
