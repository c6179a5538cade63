// The labelled price lines of one ladder frame (session VWAP and point of control, gamma
// levels): a line across the core at the price's row and its label on a tag that hides the
// cells' figures under it, stacked clear of the labels placed before it in the frame.
#pragma once

#include <vector>

#include "orderflow/LadderColumn.h"

class SkCanvas;

namespace quorvane {

class LadderPriceLines {
public:
    // A new frame: no label is placed yet.
    void begin() { m_baselines.clear(); }
    // The pixel-centred y of a price's row line, the price snapped to the row step first.
    static float lineY(const LadderFrameView& view, double price);
    // The line and its label `format` (one %f for the price, then "  suffix" when given) on a
    // tag within the core; a negative `labelOffset` puts the label above the line and stacks
    // further labels upwards.
    void draw(SkCanvas* canvas, const LadderFrameView& view, double price, uint32_t colour, const char* format,
              const char* suffix, float labelOffset);

private:
    std::vector<float> m_baselines; // labels placed in this frame
};

} // namespace quorvane
