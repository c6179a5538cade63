#include "chart/ChartLines.h"

#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkMatrix.h"
#include "render/canvas/SkPaint.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace quorvane {

// A long vertical line is drawn in pieces of at most 88 device rows: Qt hands the blend of a
// longer one to its worker pool, and the hand-over costs far more than the pixels on a busy
// machine. Pieces start on whole dash periods from the line's start, so the dashes and pixels
// come out as one line's would. A solid one-pixel line is the rectangle it covers, which the
// canvas fills in bands (or writes straight into the pixels when it is opaque).
void chartVerticalLine(SkCanvas* canvas, float x, float y0, float y1, const SkPaint& paint, float period) {
    const QTransform t = canvas->getTotalMatrix().qtransform();
    const float sy = float(t.m22());
    if (t.type() > QTransform::TxScale || !(sy > 0) || !(y1 > y0) || paint.isAntiAlias()) {
        canvas->drawLine(x, y0, x, y1, paint);
        return;
    }
    if (period <= 0 && paint.getStrokeWidth() == 1 && !paint.getPathEffect()) {
        // The rectangle the line covers: one span a row, filled in bands by the canvas.
        SkPaint fill(paint);
        fill.setStyle(SkPaint::kFill_Style);
        canvas->drawRect(SkRect::MakeLTRB(x - 0.5f, y0, x + 0.5f, y1), fill);
        return;
    }
    float piece = 88.0f / sy;
    if (period > 0) {
        const float periods = std::floor(88.0f / (period * sy));
        if (periods < 1) {
            canvas->drawLine(x, y0, x, y1, paint);
            return;
        }
        piece = periods * period;
    }
    // A piece the clip leaves out would draw nothing: a frame redrawn within a few tiles skips it.
    const float pad = std::max(paint.getStrokeWidth(), 1.0f) / 2 + 1;
    for (float a = y0; a < y1; a += piece) {
        const float b = std::min(a + piece, y1);
        if (!canvas->clipExcludes(SkRect::MakeLTRB(x - pad, a - pad, x + pad, b + pad)))
            canvas->drawLine(x, a, x, b, paint);
    }
}

// A solid one-pixel horizontal line as the rectangle it covers: Qt strokes an aliased line pixel
// by pixel, one span each, and a line longer than 95 pixels goes to the worker pool; a
// rectangle is one span. Dashed lines are drawn in pieces of whole dash periods instead, which
// share their fractions of a pixel, so a piece Qt stroked is laid for the rest.
void chartHorizontalLine(SkCanvas* canvas, float x0, float x1, float y, const SkPaint& paint, float period) {
    const QTransform t = canvas->getTotalMatrix().qtransform();
    const float sx = float(t.m11());
    if (t.type() > QTransform::TxScale || !(sx > 0) || !(x1 > x0) || paint.isAntiAlias()) {
        canvas->drawLine(x0, y, x1, y, paint);
        return;
    }
    if (period <= 0) {
        if (paint.getStrokeWidth() != 1 || paint.getPathEffect()) {
            canvas->drawLine(x0, y, x1, y, paint);
            return;
        }
        SkPaint fill(paint);
        fill.setStyle(SkPaint::kFill_Style);
        canvas->drawRect(SkRect::MakeLTRB(x0, y - 0.5f, x1, y + 0.5f), fill);
        return;
    }
    const float periods = std::floor(88.0f / (period * sx));
    if (periods < 1) {
        canvas->drawLine(x0, y, x1, y, paint);
        return;
    }
    const float piece = periods * period;
    const float pad = std::max(paint.getStrokeWidth(), 1.0f) / 2 + 1;
    for (float a = x0; a < x1; a += piece) {
        const float b = std::min(a + piece, x1);
        if (!canvas->clipExcludes(SkRect::MakeLTRB(a - pad, y - pad, b + pad, y + pad)))
            canvas->drawDashRowKept(a, b, y, paint);
    }
}

} // namespace quorvane
