// Glyph coverages as Qt's raster engine lays them, kept per thread, and the blend of a solid pen
// through them: a text drawn again (a ladder's price at a new fade step, a size on a new bar) is
// laid onto whatever lies beneath it with the same pixels Qt would give, without Qt's glyph
// layout, cache look-ups and span set-up for every draw.
#pragma once

#include <QPointF>
#include <QRect>
#include <QTransform>

#include <cstdint>
#include <vector>

class QImage;
class QPainter;
class SkTextBlob;

namespace quorvane::canvas_detail {

// One glyph's ink in device pixels: the coverage (0-255) of each pixel of a box, relative to the
// whole pixel the glyph's origin falls in, as Qt drew it at that place between pixels.
struct TextCoverage {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> mask;      // width x height, row by row
    std::vector<uint16_t> rowSpans; // per row: first and one past the last covered column
};

// Lays `blob` with its origin at `origin` (local coordinates) through `toDevice` (a whole-number
// scale at most and a translation) onto a 32-bit premultiplied or RGB32 image within the clip's
// rectangles (device pixels, none overlapping another), in the premultiplied pen `src` (see qtPen): pixel for pixel what Qt's raster
// engine blends for a solid pen through its 8-bit glyph masks, glyph after glyph. Each glyph's
// coverage is kept per thread, face, hints, scale and place between pixels, taken from Qt's own
// drawing of that glyph the first time. Qt blends some faces' partial coverage in linear light
// over an opaque pixel (B612 Mono among them); such a face is laid through the gamma tables that
// reproduce Qt's blend, found once and checked against Qt's drawing of the face's first glyph.
// False, with nothing written, where a glyph cannot be kept (colour or sub-pixel glyphs) or the
// face's blend is not matched: Qt draws the text then.
bool layTextByCoverage(QImage& image, const QRect* clips, int clipCount, const SkTextBlob& blob,
                       const QTransform& toDevice, QPointF origin, const QPainter& painter, uint32_t src);

// While set, this thread's canvases leave every text to Qt: a twin drawn as Qt draws it, to hold
// a view's frames against (tests).
void suspendTextCoverage(bool suspended);
bool textCoverageSuspended();

// An unpremultiplied ARGB pen as Qt's raster engine premultiplies it: widened to 16 bits a
// channel, premultiplied there and narrowed again.
uint32_t qtPen(uint32_t argb);

// Drops the thread's kept coverages (tests; a font change does not need it, as a blob's id
// names its glyphs).
void forgetTextCoverages();
// How many glyph coverages the thread keeps, and how many texts it laid from them (tests).
size_t keptTextCoverages();
uint64_t textsLaidFromCoverage();

} // namespace quorvane::canvas_detail
