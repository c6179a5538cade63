// What a band of the ladder is: a picture that is not one of the columns across the rows (the
// strip along the bottom, the levels drawn over the rows) as an object with its own state,
// painting from the frame's view. The host paints each band at its stage of the frame.
#pragma once

#include <cstdint>

#include "orderflow/LadderColumn.h"

class SkCanvas;

namespace quorvane {

enum class LadderBandStage {
    Rows,   // over the rows, inside the layer that follows the smooth scroll
    Footer, // across the bottom of the ladder, after the rows
    Peaks,  // the line under the footer's strip, drawn from the book rather than the prints
};

class LadderBand {
public:
    virtual ~LadderBand() = default;

    // Stable name of the band.
    virtual const char* id() const = 0;
    virtual LadderBandStage stage() const = 0;
    virtual void paint(SkCanvas* canvas, const LadderFrameView& view) = 0;
    // What the band's pixels are drawn from at this frame, as a hash (the same key, the same
    // pixels), so a frame may leave them in place; 0 when the band cannot tell.
    virtual uint64_t drawKey(const LadderFrameView&) { return 0; }
};

} // namespace quorvane
