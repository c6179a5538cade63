// Labels the chart draws again frame after frame at the same place (the header's line and
// readout, the time labels, a pill whose price holds), laid from a kept piece of pixels instead
// of rasterising their glyphs again: a frame composed whole while the range eases draws every
// one of them anew, though none moved.
#pragma once

#include "render/canvas/SkRefCnt.h"

#include <cstdint>

class SkCanvas;
class SkFont;
class SkPaint;
struct SkRect;
class SkTextBlob;

namespace quorvane {

// Draws the blob at (x, y) as SkCanvas::drawTextBlob does. Where the canvas writes a raster in
// memory (also one recording its damage, which is recorded as the glyphs' would be), the text lands at the same fractions of a device pixel as a draw seen before (or at
// fractions its face draws on the same rows), and all it may touch is one opaque colour, the pixels that draw made on that colour are copied in
// instead: the glyphs' blend depends only on the pixel beneath, so they are the same pixels.
// True where the text was laid from a piece.
bool drawTextKept(SkCanvas* canvas, const SkTextBlob* blob, float x, float y, const SkPaint& paint);
inline bool drawTextKept(SkCanvas* canvas, const sk_sp<SkTextBlob>& blob, float x, float y, const SkPaint& paint) {
    return drawTextKept(canvas, blob.get(), x, y, paint);
}
// The same for drawCachedText's text, font and place; true where the text was laid from a piece.
bool drawCachedTextKept(SkCanvas* canvas, const char* text, float x, float y, const SkFont& font, const SkPaint& paint);

// Strokes the outline of the rectangle as SkCanvas::drawRect does, laid from a piece as a text
// is where the same outline (its size and pen) lands at the same fractions of a device pixel on
// one opaque colour: an antialiased outline costs Qt's stroker far more than its pixels.
void drawRectOutlineKept(SkCanvas* canvas, const SkRect& rect, const SkPaint& paint);

// How often a text was laid from a piece, how often a piece was made, and how often a text was
// drawn as glyphs (for tests and benchmarks).
struct ChartTextPieceCounts {
    uint64_t laid = 0, made = 0, straight = 0;
};
ChartTextPieceCounts chartTextPieces();
// Forgets every piece and every text seen.
void dropChartTextPieces();

// While one lives, this thread draws every text as glyphs: what a picture drawn whole for
// comparison is drawn with.
class ChartTextPiecesOff {
public:
    ChartTextPiecesOff();
    ~ChartTextPiecesOff();
    ChartTextPiecesOff(const ChartTextPiecesOff&) = delete;
    ChartTextPiecesOff& operator=(const ChartTextPiecesOff&) = delete;
};

} // namespace quorvane
