// A text's coverage as Qt's raster engine lays its glyphs, kept per thread, and the blend of a
// solid pen through it: a text drawn again (a ladder's price at a new fade step, a size on a new
// bar) is laid onto whatever lies beneath it with the same pixels Qt would give, without Qt's
// glyph layout, cache look-ups and span set-up for every draw.
#pragma once

#include <QRect>
#include <QTransform>

#include <cstdint>
#include <vector>

class QImage;
class QPainter;
class SkTextBlob;

namespace quorvane::canvas_detail {

// One text's glyphs in device pixels: the coverage (0-255) of each pixel of a box, relative to
// the whole pixel the text's origin falls in. Kept only where no two glyphs reach the same
// pixel, since Qt blends each glyph on its own and the second blend would start from the first.
struct TextCoverage {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> mask;      // width x height, row by row
    std::vector<uint16_t> rowSpans; // per row: first and one past the last covered column
    // Qt blends this face's partial coverage gamma-corrected where the ground is opaque (as it
    // does for some faces, B612 Mono among them): such a text is laid here only where no pixel it
    // covers in part is opaque, where Qt's blend is the plain one.
    bool gammaOnOpaque = false;
};

// The coverage of `blob` drawn with its origin at device point `origin` through the linear part
// of `toDevice` (a scale at most), as `painter`'s hints lay it; null when it cannot be kept (glyphs
// that overlap, colour or sub-pixel glyphs, a box the text reaches out of). Found once per text,
// map and sub-pixel origin; any thread.
const TextCoverage* textCoverageFor(const SkTextBlob& blob, const QTransform& toDevice, QPointF origin,
                                    const QPainter& painter);

// Source-over of the premultiplied pen `src` through `coverage` laid at `at` (the whole pixel of
// the text's origin) onto a 32-bit premultiplied or RGB32 image, within `clip` (device pixels):
// pixel for pixel the blend of Qt's raster engine for a solid pen through an 8-bit glyph mask.
// False, with nothing written, where Qt's blend would be gamma-corrected (see gammaOnOpaque).
bool blendTextCoverage(QImage& image, const QRect& clip, const TextCoverage& coverage, QPoint at, uint32_t src);

// While set, this thread's canvases leave every text to Qt: a twin drawn as Qt draws it, to hold
// a view's frames against (tests).
void suspendTextCoverage(bool suspended);
bool textCoverageSuspended();

// Drops the thread's kept coverages (tests; a font change does not need it, as a blob's id
// names its glyphs).
void forgetTextCoverages();
// How many coverages the thread keeps, and how many texts it laid from one (tests).
size_t keptTextCoverages();
uint64_t textsLaidFromCoverage();

} // namespace quorvane::canvas_detail
