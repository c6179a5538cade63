// Edge markers of off-screen gamma levels: a dashed line, the level's name and price
// right-aligned, and an arrow pointing out of the area.
#include "render/GexEdgeMarker.h"

#include <cstdio>
#include <cstring>

#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkPathEffect.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

void drawGexEdgeMarker(SkCanvas* canvas, const SkFont& font, const QString& label, double price, uint32_t colour,
                       bool above, int index, float left, float right, float top, float bottom, int decimals) {
    if (!canvas)
        return;
    const float s = font.getSize();
    const float y = above ? top + 2 + float(index) * (s + 5) : bottom - 2 - float(index) * (s + 5);
    static const SkScalar kDash[2] = {5, 4};
    static const sk_sp<SkPathEffect> dash = SkDashPathEffect::Make(kDash, 2, 0);
    SkPaint line(colour);
    line.setStroke(true);
    line.setStrokeWidth(1);
    line.setAntiAlias(true);
    line.setPathEffect(dash);
    canvas->drawLine(left, y, right, y, line);

    char text[96];
    const QByteArray name = label.toUtf8();
    std::snprintf(text, sizeof text, "%s %.*f", name.constData(), decimals, price);
    // A translated name is measured and drawn shaped, in a face that has its letters.
    const float tw = measureAscii(font, text, std::strlen(text));
    const float ty = above ? y + s + 1 : y - 3;
    const float tx = right - 3 - tw;

    const float ax = tx - 4;
    const float cy = ty - 0.35f * s;
    SkPath arrow;
    if (above) {
        arrow.moveTo(ax - 3, cy - 3);
        arrow.lineTo(ax - 6, cy + 3);
        arrow.lineTo(ax, cy + 3);
    } else {
        arrow.moveTo(ax - 3, cy + 3);
        arrow.lineTo(ax - 6, cy - 3);
        arrow.lineTo(ax, cy - 3);
    }
    arrow.close();
    SkPaint fill(colour);
    fill.setAntiAlias(true);
    canvas->drawPath(arrow, fill);
    drawCachedText(canvas, text, tx, ty, font, fill);
}

} // namespace quorvane
