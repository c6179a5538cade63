// The chart's side of the cluster bubbles (ClusterBubblesLayer): the clusters and view it hands
// the pass.
#include "chart/ChartCanvasV3Layers.h"
#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3View.h"
#include "chart/ChartCanvasV3Series.h"

#include "chart/ClusterBubblesLayer.h"
#include "engine_bridge/ChartV2Workspace.h"

namespace quorvane {

// The pass reads the view as it stands when it paints (the motion picture paints it over another
// view than the screen's), so it is handed the view each time.
ClusterBubblesLayer& ChartCanvasV3::Overlays::bubblesLayer() const {
    const ChartCanvasV3& c = m_chart;
    ClusterBubblesLayer::Inputs in;
    if (c.m_series->workspace())
        in.clusters = c.m_series->workspace()->clusters();
    in.rowCount = c.m_series->rowCount();
    in.visibleFirst = c.m_view->visibleFirst;
    in.visibleCount = c.m_view->visibleCount;
    in.plotTop = c.m_view->plotTop;
    in.plotHeight = c.m_view->plotHeight;
    in.theme = &c.m_theme;
    m_bubblesLayer->setInputs(in);
    return *m_bubblesLayer;
}

bool ChartCanvasV3::Overlays::bubblesEnabled() const { return m_bubblesLayer->enabled(); }

} // namespace quorvane
