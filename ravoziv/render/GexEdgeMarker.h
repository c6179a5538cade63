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
// The same marker; with `keepInk` false its plate, arrow and text are drawn on this canvas rather
// than laid from the piece kept for them (what a kept piece must look like, to the pixel).
void drawGexEdgeMarker(SkCanvas* canvas, const SkFont& font, const QString& label, double price, uint32_t colour,
                       bool above, int index, float left, float right, float top, float bottom, int decimals,
                       uint32_t backing, bool keepInk);
// How many plate-arrow-and-text pieces this thread has rasterised for markers so far, how many
// times it laid one instead of drawing, how many times it wrote a marker's text and fitted it to
// its room, and how many plates it filled on a frame (a marker drawn rather than laid).
struct GexEdgeMarkerPieces {
    uint64_t made = 0, laid = 0, worded = 0, plates = 0;
};
GexEdgeMarkerPieces gexEdgeMarkerPieces();
// Forgets this thread's kept pieces and words: the next marker of each kind is worded and
// rasterised again.
void dropGexEdgeMarkerPieces();

} // namespace quorvane
