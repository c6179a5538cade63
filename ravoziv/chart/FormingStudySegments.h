// The last stretch of every price-pane study line, from the last closed bar to the forming one.
// The chart layer draws the lines up to the last closed bar and is kept while the forming bar
// moves; this pass is drawn with the forming candle on every frame, so the lines follow the live
// prints without the layer being drawn again.
#pragma once

#include <cstdint>
#include <vector>

class SkCanvas;

namespace quorvane {

struct CoordinateMapper;

namespace studies {
struct StudyInstance;
}

class FormingStudySegments {
public:
    struct Frame {
        const CoordinateMapper* mapper = nullptr; // the shown price range
        uint64_t visibleFirst = 0;                // the bar in the leftmost slot
        uint64_t visibleCount = 0;
        float barWidth = 0; // the slot width in use
        uint64_t barCount = 0;
    };
    // `overlays` are the visible price-pane studies in drawing order.
    static void paint(SkCanvas* canvas, const Frame& frame, const std::vector<const studies::StudyInstance*>& overlays);
};

} // namespace quorvane
