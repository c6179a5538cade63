// The ghosts of a replayed session: fill triangles with their size, and one dot per logged action.
#include "chart/GhostMarksLayer.h"

#include "chart/ChartTheme.h"
#include "chart/ChartTimeAxis.h"
#include "chart/Viewport.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/skia_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace quorvane {
namespace {

// Both paint methods call this before they dereference the view's mapper, theme and times, so
// those three pointers need no further check there.
bool drawable(const ChartLayerView& view) {
    return view.visibleCount > 0 && view.plotHeight > 0 && view.plotWidth > 1 && view.rowCount > 0 && view.mapper &&
           view.theme && view.times;
}

} // namespace

void GhostFillsLayer::paint(SkCanvas* c, const ChartLayerView& view) {
    if (m_marks.isEmpty() || !drawable(view))
        return;
    const ChartTheme& theme = *view.theme;
    const CoordinateMapper& m = *view.mapper;
    SkPaint stroke;
    stroke.setStyle(SkPaint::kStroke_Style);
    stroke.setStrokeWidth(1.2f);
    stroke.setAntiAlias(true);
    SkPaint ink;
    ink.setAntiAlias(true);
    const SkFont font(monoTypeface(), 8.5f);
    for (const ChartGhostFill& f : m_marks) {
        // The marks need not be sorted by time, so a later one is skipped rather than ending the
        // loop. A mark exactly at the clock is drawn, which matches what shown() counts.
        if (f.timeMs > m_clockMs)
            continue;
        const float x = view.times->xInBar(f.timeMs);
        // A NaN x gives the mark no place on the time axis, so it is left out.
        if (std::isnan(x))
            continue;
        // A fill priced outside the pane is held 4 px inside its edge: with plotTop 20 and
        // plotHeight 300, y stays within 24 to 316.
        const float y = std::clamp(m.priceToY(f.price), view.plotTop + 4, view.plotTop + view.plotHeight - 4);
        const SkColor color = SkColorSetA(f.buy ? theme.up : theme.down, 0x66);
        stroke.setColor(color);
        SkPath tri;
        // The sign mirrors the triangle about the price. A buy at y 100 has its tip at 103 and
        // base at 110.2, pointing up from below; a sell has 97 and 89.8, pointing down from above.
        const float d = f.buy ? 1.0f : -1.0f;
        tri.moveTo(x, y + 3 * d).lineTo(x - 4.5f, y + 10.2f * d).lineTo(x + 4.5f, y + 10.2f * d).close();
        c->drawPath(tri, stroke);
        // A quantity of 1 goes unlabelled; larger ones are centred on x beyond the triangle's
        // base.
        if (f.quantity > 1) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", f.quantity);
            ink.setColor(color);
            const float w = measureAscii(font, text, std::strlen(text));
            drawCachedText(c, text, x - w / 2, f.buy ? y + 19.2f : y - 13.2f, font, ink);
        }
    }
}

void GhostEventsLayer::paint(SkCanvas* c, const ChartLayerView& view) {
    if (m_marks.isEmpty() || !drawable(view))
        return;
    const ChartTheme& theme = *view.theme;
    SkPaint line;
    line.setStyle(SkPaint::kStroke_Style);
    line.setStrokeWidth(1.2f);
    line.setAntiAlias(true);
    SkPaint dot;
    dot.setAntiAlias(true);
    for (const ChartGhostEvent& e : m_marks) {
        if (e.timeMs > m_clockMs)
            continue;
        const float x = view.times->xInBar(e.timeMs);
        if (std::isnan(x))
            continue;
        // Kinds other than 1, 2 and 3 fall back to the accent colour.
        const uint32_t color = e.kind == 1   ? theme.up
                               : e.kind == 2 ? theme.down
                               : e.kind == 3 ? theme.fgMuted
                                             : theme.accent;
        line.setColor(SkColorSetA(color, 0x55));
        // The stem starts just below the dot, whose lower edge is at plotTop + 11.6, so the two
        // translucent shapes don't overlap.
        c->drawLine(x, view.plotTop + 12, x, view.plotTop + 21, line);
        dot.setColor(SkColorSetA(color, 0xcc));
        c->drawCircle(x, view.plotTop + 9, 2.6f, dot);
    }
}

} // namespace quorvane
