// The footprint panel left of the ladder core: the last six footprint bars (or Renko bricks)
// as cells of delta and volume at the ladder's rows, regrouped when a bar's tick is finer than
// a row, with the bubbles of the clusters where size cleared.
#pragma once

#include <deque>
#include <vector>

#include "orderflow/DomLadderTypes.h"

class SkCanvas;

namespace quorvane {

struct LadderFrameView;

class LadderFootprintPanel : private DomLadderTypes {
public:
    LadderFootprintPanel();
    ~LadderFootprintPanel();

    // `bars` oldest first (null: no tape yet, the panel says it waits); `width` the panel's
    // from the scene's left edge + 6.
    void paint(SkCanvas* canvas, const LadderFrameView& view, const std::deque<FpCandle>* bars, float width,
               bool bubbles);

private:
    struct DrawnBar;
    void paintBubbles(SkCanvas* canvas, const LadderFrameView& view, float w, float h, double step) const;

    std::vector<DrawnBar> m_drawn; // the bars of the frame, kept for their capacity
};

} // namespace quorvane
