// The pixels a one-pixel stroke of a band's outline covers on the bare device, as rectangles of
// whole pixels. Under a cut's clip the stroke walks the clip's spans along the whole outline,
// many times the work of filling its few pixels there: a band lays these instead.
#pragma once

#include <QRect>

#include <cstdint>
#include <vector>

#include "render/canvas/SkRect.h"

namespace quorvane {

class LadderOutlineRuns {
public:
    // Whether filling `rects()` in `colour` gives exactly the pixels a stroke of `area` in that
    // colour gives; found by stroking it once on a blank image, again only for another area or
    // colour. False where it would not (a translucent colour, a partly covered pixel).
    bool find(const SkRect& area, uint32_t colour);
    const std::vector<QRect>& rects() const { return m_rects; }

private:
    SkRect m_area = SkRect::MakeEmpty();
    uint32_t m_colour = 0;
    bool m_known = false;
    bool m_exact = false;
    std::vector<QRect> m_rects;
};

} // namespace quorvane
