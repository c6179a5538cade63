// What a press on the study legends does: the price-pane rows' settings, visibility and remove
// buttons and the panes' move arrows, as the last painted legends laid them out.
#pragma once

class QPoint;

namespace quorvane {

class ChartCanvasV3;

// True when the press hit one of the buttons and was acted on.
bool chartStudyButtonPress(ChartCanvasV3& chart, const QPoint& at);

} // namespace quorvane
