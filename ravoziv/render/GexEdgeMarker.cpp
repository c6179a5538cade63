// Edge markers of off-screen gamma levels: a dashed line, the level's name and price
// right-aligned on a backing of the panel's colour, and an arrow pointing out of the area.
#include "render/GexEdgeMarker.h"

#include <QByteArray>
#include <QColor>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/Theme.h"
#include "core/numtext.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkPathEffect.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

namespace {

// The arrow and its gap left of the text: what the text's room leaves out at the left.
constexpr float kArrowRoom = 12;

// The marker's text over candles, cells or rows stays readable on a plate of the panel's colour,
// as a level's own plate in view is; it spans the arrow and the text and stops a pixel short of
// the dashed line, so stacked markers keep their lines.
void drawMarkerBacking(SkCanvas* canvas, uint32_t backing, float arrowLeft, float right, float baseline, float size) {
    SkPaint plate(backing ? backing : kBgCard.rgba());
    plate.setAntiAlias(false);
    canvas->drawRect(SkRect::MakeLTRB(arrowLeft - 2, baseline - size, right, baseline + 2), plate);
}

// A longer name (a translation) is set smaller and then elided rather than run left out of the
// area past the arrow; the price stays whole, as a level's plate in view keeps it.
FittedCaption fitMarkerText(const char* text, const QByteArray& name, double price, int decimals, float room,
                            const SkFont& font) {
    FittedCaption whole = fitCaption(text, room, font);
    if (whole.text == text)
        return whole;
    char tail[40];
    numtext::format(tail, sizeof tail, " %.*f", decimals, price);
    const float tailWidth = measureAscii(whole.font, tail, std::strlen(tail));
    const FittedCaption head = fitCaption(name.constData(), room - tailWidth, whole.font, 1.0f);
    FittedCaption out{head.text.empty() ? std::string(tail + 1) : head.text + tail, whole.font, 0};
    out.width = measureAscii(out.font, out.text.c_str(), out.text.size());
    return out;
}

} // namespace

void drawGexEdgeMarker(SkCanvas* canvas, const SkFont& font, const QString& label, double price, uint32_t colour,
                       bool above, int index, float left, float right, float top, float bottom, int decimals,
                       uint32_t backing) {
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
    numtext::format(text, sizeof text, "%s %.*f", name.constData(), decimals, price);
    const FittedCaption fitted = fitMarkerText(text, name, price, decimals, right - 3 - (left + kArrowRoom), font);
    const float tw = fitted.width;
    const float ty = above ? y + s + 1 : y - 3;
    const float tx = right - 3 - tw;

    const float ax = tx - 4;
    const float cy = ty - 0.35f * s;
    drawMarkerBacking(canvas, backing, ax - 6, right, ty, s);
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
    if (!fitted.text.empty())
        drawCachedText(canvas, fitted.text.c_str(), tx, ty, fitted.font, fill);
}

} // namespace quorvane
