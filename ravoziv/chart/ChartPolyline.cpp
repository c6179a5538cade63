// Pieces share their end points, so the line stays joined; each piece is one path.
#include "chart/ChartPolyline.h"

#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkMatrix.h"
#include "render/canvas/SkPath.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// Splits the line into its pieces, handing each (first, last point) to `piece`, in order.
template <class Piece>
void splitPolyline(const SkPoint* pts, size_t n, float deviceScaleY, const Piece& piece) {
    // The limit is in the points' own units: at a vertical scale of 2 it is 40. The floor on the
    // scale keeps a zero scale from dividing by zero.
    const float limit = 80.0f / std::max(std::abs(deviceScaleY), 1e-3f);
    size_t start = 0;
    float lo = pts[0].fY, hi = pts[0].fY;
    for (size_t i = 1; i < n; ++i) {
        const float nlo = std::min(lo, pts[i].fY), nhi = std::max(hi, pts[i].fY);
        // A piece closes only once it holds a segment, so one segment taller than the limit stays
        // whole. With a limit of 40, y values 0, 30, 50 close points 0 to 1 at i = 2. A flat line
        // closes after 192 segments.
        if (i - start >= 2 && (nhi - nlo > limit || i - start > 192)) {
            piece(start, i - 1);
            start = i - 1;
            // The new piece already spans the segment up to i, so both ends seed its bounds.
            lo = std::min(pts[start].fY, pts[i].fY);
            hi = std::max(pts[start].fY, pts[i].fY);
            continue;
        }
        lo = nlo;
        hi = nhi;
    }
    piece(start, n - 1);
}

} // namespace

void strokePolyline(SkCanvas* canvas, const SkPoint* pts, size_t n, const SkPaint& paint, const SkRect* cull,
                    float margin) {
    // Splitting reads the first point and n - 1 unchecked, so it relies on this guard.
    if (!canvas || n < 2)
        return;
    splitPolyline(pts, n, canvas->getTotalMatrix().getScaleY(), [&](size_t start, size_t end) {
        if (cull) {
            float l = pts[start].fX, r = l, t = pts[start].fY, b = t;
            for (size_t i = start + 1; i <= end; ++i) {
                l = std::min(l, pts[i].fX);
                r = std::max(r, pts[i].fX);
                t = std::min(t, pts[i].fY);
                b = std::max(b, pts[i].fY);
            }
            // The bounds cover the points alone, so the margin must allow for the stroke's reach.
            if (r + margin < cull->fLeft || l - margin > cull->fRight || b + margin < cull->fTop ||
                t - margin > cull->fBottom)
                return;
        }
        SkPath path;
        path.moveTo(pts[start]);
        for (size_t i = start + 1; i <= end; ++i)
            path.lineTo(pts[i]);
        canvas->drawPath(path, paint);
    });
}

} // namespace quorvane
