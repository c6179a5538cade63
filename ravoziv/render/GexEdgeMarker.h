// A gamma level that lies outside a price area, painted as a marker stacked at the area's top
// or bottom edge, so that a level off screen still says where it is and how far away.
#pragma once

#include <QString>

#include <cstdint>

class SkCanvas;
class SkFont;

namespace quorvane {

// `index` stacks markers on one edge; nothing is drawn on a null canvas. The text sits on a plate
// of `backing`, the colour the host's own level plates have; 0 takes the app palette's card.
void drawGexEdgeMarker(SkCanvas* canvas, const SkFont& font, const QString& label, double price, uint32_t colour,
                       bool above, int index, float left, float right, float top, float bottom, int decimals,
                       uint32_t backing = 0);

} // namespace quorvane
