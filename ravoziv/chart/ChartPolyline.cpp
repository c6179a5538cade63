// Pieces share their end points, so the line stays joined; each piece is one path.
#include "chart/ChartPolyline.h"

#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkMatrix.h"
#include "render/canvas/SkPath.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

void strokePolyline(SkCanvas* canvas, const SkPoint* pts, size_t n, const SkPaint& paint) {
    if (!canvas || n < 2)
        return;
    const float sy = std::max(std::abs(canvas->getTotalMatrix().getScaleY()), 1e-3f);
    const float limit = 80.0f / sy;
    size_t start = 0;
    float lo = pts[0].fY, hi = pts[0].fY;
    const auto flush = [&](size_t end) {
        SkPath path;
        path.moveTo(pts[start]);
        for (size_t i = start + 1; i <= end; ++i)
            path.lineTo(pts[i]);
        canvas->drawPath(path, paint);
    };
    for (size_t i = 1; i < n; ++i) {
        const float nlo = std::min(lo, pts[i].fY), nhi = std::max(hi, pts[i].fY);
        if (i - start >= 2 && (nhi - nlo > limit || i - start > 192)) {
            flush(i - 1);
            start = i - 1;
            lo = std::min(pts[start].fY, pts[i].fY);
            hi = std::max(pts[start].fY, pts[i].fY);
            continue;
        }
        lo = nlo;
        hi = nhi;
    }
    flush(n - 1);
}

} // namespace quorvane
