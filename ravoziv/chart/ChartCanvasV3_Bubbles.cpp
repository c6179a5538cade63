// The chart's side of the cluster bubbles (ClusterBubblesLayer): the clusters and view it hands
// the pass.
#include "chart/ChartOverlays.h"
#include "chart/ChartCanvasV3.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"

#include "chart/ClusterBubblesLayer.h"
#include "engine_bridge/ChartV2Workspace.h"

namespace quorvane {

// The pass reads the view as it stands when it paints (the motion picture paints it over another
// view than the screen's), so it is handed the view each time.
ClusterBubblesLayer& ChartOverlays::bubblesLayer() const {
    const ChartSeries& series = m_chart.series();
    const ChartView::Layout lay = m_chart.view().layout();
    ClusterBubblesLayer::Inputs in;
    if (series.workspace())
        in.clusters = series.workspace()->clusters();
    in.rowCount = series.rowCount();
    in.visibleFirst = lay.visibleFirst;
    in.visibleCount = lay.visibleCount;
    in.plotTop = lay.plotTop;
    in.plotHeight = lay.plotHeight;
    in.theme = &m_chart.chartTheme();
    m_bubblesLayer->setInputs(in);
    return *m_bubblesLayer;
}

bool ChartOverlays::bubblesEnabled() const { return m_bubblesLayer->enabled(); }

} // namespace quorvane
