// The tape-ahead notice: a dashed box at the last price and its caption.
#include "chart/TapeAheadLayer.h"

#include "chart/ChartTheme.h"
#include "core/Translation.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPathEffect.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

namespace {

// Built on the first call and shared by later paints, so a frame makes no new effect. The pattern
// is 2 px drawn, 4 px skipped, from phase 0; Skia needs an even number of intervals.
const sk_sp<SkPathEffect>& dash24() {
    static const SkScalar intervals[] = {2, 4};
    static const sk_sp<SkPathEffect> effect = SkDashPathEffect::Make(intervals, 2, 0);
    return effect;
}

} // namespace

void TapeAheadLayer::paint(SkCanvas* canvas, const ChartLayerView& view) {
    // A hidden notice has content key 0 and draws nothing; the theme is dereferenced just below.
    if (!m_in.shown || !view.theme)
        return;
    const ChartTheme& theme = *view.theme;
    const float y = m_in.y, R = view.plotLeft + view.plotWidth;
    SkPaint box(SkColorSetA(theme.accent, 0xB4));
    box.setStyle(SkPaint::kStroke_Style);
    box.setStrokeWidth(1);
    box.setPathEffect(dash24());
    // A 14 px square centred on y: with R = 800 and y = 200 it spans 774 to 788 across and 193 to
    // 207 down.
    canvas->drawRect(SkRect::MakeLTRB(R - 26, y - 7, R - 12, y + 7), box);
    const SkFont font(monoTypeface(), 8);
    const QByteArray text = tr_("TAPE AHEAD - SYNCING BARS").toUtf8();
    SkPaint ink(SkColorSetA(theme.accent, 0xC8));
    ink.setAntiAlias(true);
    // Subtracting the measured width right-aligns the caption, ending 4 px left of the box with
    // its baseline 4 px above the box's top.
    drawCachedText(canvas, text.constData(), R - 30 - measureAscii(font, text.constData(), size_t(text.size())),
                   y - 11, font, ink);
}

} // namespace quorvane
