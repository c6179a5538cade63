// When the depth-flow marks show on the ladder, and what of them a kept part's key holds: the
// inside market's overlay and the side column beside the book's profile both draw them, and
// each part's key must read them as its paint does.
#pragma once

#include <vector>

#include "orderflow/DomFlowDetector.h"
#include "orderflow/LadderColumn.h"

namespace quorvane {

// The marks show while the book and the marks are both no older than 5 s. The detector stamps
// its marks on the age clock (f.ageNow).
inline bool flowMarksFresh(const LadderFrameView& f) {
    return f.flowMarks && !f.flowMarks->empty() && f.lastBookChangeMs > 0 && f.now - f.lastBookChangeMs <= 5000 &&
           f.flowMarksMs > 0 && f.ageNow - f.flowMarksMs <= 5000;
}

// A faded mark shows until its fade has run.
inline bool flowMarkShows(const LadderFrameView& f, const DomFlowMark& m) {
    return m.stage != 2 || (m.fadeFromMs > 0 && f.ageNow - m.fadeFromMs < f.flowFadeMs);
}

// Mixes into a key what the marks that show are. A mark's pixels follow from what it is, its
// prices and its stage alone; its age only says whether it shows, and the moments that changes
// are the frame's due times.
template <typename Mix>
void mixFlowMarksInSight(const LadderFrameView& f, Mix&& mix) {
    for (const DomFlowMark& m : *f.flowMarks) {
        if (!flowMarkShows(f, m))
            continue;
        mix(m.kind);
        mix(m.stage);
        mix(m.bidSide);
        mix(m.price);
        mix(m.price2);
    }
}

} // namespace quorvane
