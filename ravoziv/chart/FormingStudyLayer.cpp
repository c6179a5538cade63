// The forming study segments, read from the studies the view carries, in the plot.
#include "chart/FormingStudyLayer.h"

#include "chart/FormingStudySegments.h"
#include "chart/FrameKey.h"
#include "render/canvas/SkCanvas.h"
#include "studies/StudyManager.h"

namespace quorvane {

// Hands the view's studies to FormingStudySegments for drawing, clipped to the plot and moved by
// the scroll shift. The key folds in the study set and both generations, so a change in any of
// them calls for a repaint.
uint64_t FormingStudyLayer::contentKey(const ChartLayerView& view) const {
    FrameKey k;
    k.add(view.studySetKey).add(view.studyOutputsGeneration).add(view.studyLiveGeneration);
    return k.h;
}

void FormingStudyLayer::paint(SkCanvas* canvas, const ChartLayerView& view) {
    if (view.visibleCount == 0 || !(view.plotWidth > 1) || !view.mapper || !view.studies ||
        view.studies->instances.empty())
        return;
    canvas->save();
    // The clip is set before the translate, so the plot's bounds stay fixed while the lines shift.
    canvas->clipRect(SkRect::MakeXYWH(view.plotLeft, view.plotTop, view.plotWidth, view.plotHeight));
    if (view.scrollShiftPx != 0)
        canvas->translate(float(view.scrollShiftPx), 0);
    FormingStudySegments::Frame frame;
    frame.mapper = view.mapper;
    frame.visibleFirst = view.visibleFirst;
    frame.visibleCount = view.visibleCount;
    frame.barWidth = view.slotWidth;
    // Counts the forming bar too; the segment painter takes the last row as that bar.
    frame.barCount = view.rowCount;
    FormingStudySegments::paint(canvas, frame, view.studies->overlays());
    canvas->restore();
}

} // namespace quorvane
