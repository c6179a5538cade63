// The area fill: a path along the closes in view closed at the plot's bottom, filled with a
// vertical gradient and clipped to the plot.
#include "chart/ChartAreaFill.h"

#include "chart/ChartTheme.h"
#include "chart/Viewport.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkShader.h"

#include "quorvane_engine.h"

#include <algorithm>

namespace quorvane {

// Builds a closed path from the Heikin-Ashi closes in view, whatever prices the candles show, and
// fills it with a gradient fading towards the plot's bottom.
void ChartAreaFill::paint(SkCanvas* c, const CoordinateMapper& m) const {
    const auto* r = rows;
    const uint64_t n = rowCount;
    if (!r || n == 0 || visibleCount == 0)
        return;
    // Stopping at n - 1 drops the forming bar: with 100 rows, 40 of them visible from 60, end is
    // 99 and the last point is row 98. The check for n == 0 above keeps the unsigned subtraction
    // from wrapping.
    const uint64_t end = std::min<uint64_t>(n - 1, visibleFirst + visibleCount);
    if (end <= visibleFirst)
        return;
    const uint64_t last = end - 1;
    // Equal first and last closes count as a rise.
    const SkColor color = SkColorSetA(r[visibleFirst].ha_close <= r[last].ha_close ? theme->up : theme->down, 0x44);
    const float bottom = plotTop + plotHeight;
    SkPath path;
    float topY = 1e9f;
    for (uint64_t i = visibleFirst; i < end; ++i) {
        const float x = m.xForRow(double(i)), y = m.priceToY(r[i].ha_close);
        // Y grows downwards, so the smallest y is the highest close.
        topY = std::min(topY, y);
        if (i == visibleFirst)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
    }
    path.lineTo(m.xForRow(double(last)), bottom);
    path.lineTo(m.xForRow(double(visibleFirst)), bottom);
    path.close();
    // A close above the plot would start the gradient out of sight, so its start is held at the
    // plot's top.
    const float top = std::max(plotTop, topY);
    if (top >= bottom)
        return;
    const float x = m.xForRow(double(visibleFirst));
    const SkPoint ends[2] = {{x, top}, {x, bottom}};
    const SkColor colors[2] = {color, SkColorSetA(color, 0)};
    SkPaint fill;
    fill.setAntiAlias(true);
    fill.setShader(SkGradientShader::MakeLinear(ends, colors, nullptr, 2, SkTileMode::kClamp));
    c->save();
    c->clipRect(SkRect::MakeLTRB(plotLeft, plotTop, plotLeft + plotWidth, bottom), true);
    c->drawPath(path, fill);
    c->restore();
}

} // namespace quorvane
