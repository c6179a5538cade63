// The chart's side of the cluster bubbles (ClusterBubblesLayer): the clusters and view it hands
// the pass.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3View.h"
#include "chart/ChartCanvasV3Series.h"

#include "chart/ClusterBubblesLayer.h"
#include "engine_bridge/ChartV2Workspace.h"

namespace quorvane {

// The pass reads the view as it stands when it paints (the motion picture paints it over another
// view than the screen's), so it is handed the view each time.
ClusterBubblesLayer& ChartCanvasV3::bubblesLayer() const {
    ClusterBubblesLayer::Inputs in;
    if (m_series->workspace())
        in.clusters = m_series->workspace()->clusters();
    in.rowCount = m_series->rowCount();
    in.visibleFirst = m_view->visibleFirst;
    in.visibleCount = m_view->visibleCount;
    in.plotTop = m_view->plotTop;
    in.plotHeight = m_view->plotHeight;
    in.theme = &m_theme;
    m_bubblesLayer->setInputs(in);
    return *m_bubblesLayer;
}

} // namespace quorvane
