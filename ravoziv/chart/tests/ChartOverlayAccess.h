// Reaches the chart's private state where an overlay test must set up what a real frame would
// (the plot rectangle, a chart without a symbol).
#pragma once

#include "ChartCanvasV3TestAccess.h"
#include "chart/ChartCanvasV3.h"
#include "engine_bridge/ChartV2Workspace.h"

namespace quorvane {

using ChartOverlayAccess = ChartCanvasV3::TestAccess;

} // namespace quorvane
