// The spread pane's pass: the chart's close less the compare symbol's at each bar in view, on a
// scale of its own with 10% room above and below and a dashed zero line when zero is in range.
#include "chart/CompareSpreadPaneLayer.h"
#include "chart/ChartRowPrice.h"

#include "chart/FrameKey.h"
#include "chart/ChartDashes.h"
#include "chart/ChartTheme.h"
#include "chart/CompareLayer.h"
#include "chart/Viewport.h"
#include "core/Translation.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPathEffect.h"
#include "render/canvas/skia_text.h"

#include "core/numtext.h"
#include "quorvane_engine.h"

#include <algorithm>
#include <cstdio>

namespace quorvane {

// Draws the difference between the chart's close and a second symbol's close as a line in its own
// pane, reading the closes, pane place and chart rows from the compare layer it refers to. The
// content key builds on that layer's key and adds the pane's top and height, so moving or resizing
// the pane also changes it. Painting lays down background and title first, then either a short
// notice or the plot. The plot takes two passes over the visible bars: one finds the range that
// fixes the scale, the other draws with it.
uint64_t CompareSpreadPaneLayer::contentKey(const ChartLayerView& view) const {
    FrameKey k;
    k.add(m_series.contentKey(view)).addD(m_series.spreadPaneTop()).addD(m_series.spreadPaneHeight());
    return k.h;
}

void CompareSpreadPaneLayer::paint(SkCanvas* c, const ChartLayerView& view) {
    const CompareLayer& series = m_series;
    if (!series.spreadEnabled() || series.symbol().isEmpty() || !(series.spreadPaneHeight() > 0) || !view.theme)
        return;
    const ChartTheme& theme = *view.theme;
    const CompareLayer::Inputs& in = series.inputs();
    const float top = series.spreadPaneTop(), h = series.spreadPaneHeight(), W = float(view.width);
    SkPaint bg(theme.bg);
    c->drawRect(SkRect::MakeLTRB(0, top, W, top + h), bg);
    SkPaint rule(theme.borderStrong);
    rule.setStyle(SkPaint::kStroke_Style);
    rule.setStrokeWidth(1);
    c->drawLine(view.plotLeft, top - 2, view.plotLeft + view.plotWidth, top - 2, rule);
    const SkFont font(monoTypeface(), 8);
    SkPaint titleInk(0xc8e0479e);
    titleInk.setAntiAlias(true);
    const QByteArray title = tr_("%1 SPREAD").arg(in.chartSymbol + QLatin1Char('-') + series.symbol()).toUtf8();
    drawCachedText(c, title.constData(), view.plotLeft + 6, top + 10, font, titleInk);
    SkPaint dim(SkColorSetA(theme.fgDimmed, 0xc8));
    dim.setAntiAlias(true);
    const auto notice = [&](const QByteArray& text) {
        drawCachedText(c, text.constData(), view.plotLeft + 6, top + h / 2 + 3, font, dim);
    };
    // The compare symbol's closes are checked before the chart's own bars, so when both are absent
    // the notice is about the compare symbol. A stated reason for missing history replaces the
    // waiting text.
    if (series.closes().isEmpty()) {
        const QString missing = series.missingText();
        notice((missing.isEmpty() ? tr_("waiting for %1").arg(series.symbol()) : missing).toUtf8());
        return;
    }
    const auto* r = in.rows;
    const uint64_t n = in.rowCount;
    if (!in.hasWorkspace || view.visibleCount == 0) {
        notice(tr_("waiting for %1").arg(in.chartSymbol).toUtf8());
        return;
    }
    if (!r || n == 0)
        return;
    // The row count is nonzero here, so n - 1 cannot wrap. With 100 rows, a first bar of 90 and 20
    // visible, the range is 90 up to but excluding 100; a first bar of 250 is pulled back to row
    // 99.
    const uint64_t from = std::min<uint64_t>(n - 1, view.visibleFirst),
                   to = std::min<uint64_t>(n, from + view.visibleCount);
    // A bar without a compare close reads as 0.0 and fails the b > 0 test. The spread is written
    // even then, so callers must check the result before using it.
    const auto spreadAt = [&](uint64_t i, double& s) {
        const double a = chartprice::realOr(r[i].close, r[i].ha_close);
        const double b = series.closes().value(CompareLayer::timeKey(r[i].time), 0.0);
        s = a - b;
        return chartprice::known(a) && b > 0; // a difference: the chart's close may be below zero
    };
    double lo = 0, hi = 0;
    bool any = false;
    for (uint64_t i = from; i < to; ++i) {
        double s;
        if (!spreadAt(i, s))
            continue;
        lo = any ? std::min(lo, s) : s;
        hi = any ? std::max(hi, s) : s;
        any = true;
    }
    if (!any) {
        notice(tr_("no shared bars in view").toUtf8());
        return;
    }
    // A flat spread would leave no height to scale by: 2 everywhere becomes 1 to 3, which puts the
    // line mid-pane.
    if (lo == hi) {
        lo -= 1;
        hi += 1;
    }
    // Spreads from -1 to 4 get 0.5 of padding, so the scale runs from 4.5 down to -1.5 and zero
    // sits three quarters of the way down.
    const double pad = 0.1 * (hi - lo);
    const double scaleTop = hi + pad, scaleBottom = lo - pad;
    const double span = std::max(scaleTop - scaleBottom, 1e-9);
    const auto yOf = [&](double v) { return float(top + (scaleTop - v) / span * h); };
    // The padded range decides, so spreads from 0.5 to 10.5 still show the zero line, as the scale
    // reaches down to -0.5.
    if (scaleBottom <= 0 && scaleTop >= 0) {
        SkPaint zero(SkColorSetA(theme.fgDimmed, 0x90));
        zero.setStyle(SkPaint::kStroke_Style);
        zero.setStrokeWidth(1);
        zero.setPathEffect(dashFx33());
        const float y0 = yOf(0);
        c->drawLine(view.plotLeft, y0, view.plotLeft + view.plotWidth, y0, zero);
        SkPaint ink(SkColorSetA(theme.fgDimmed, 0xff));
        ink.setAntiAlias(true);
        drawCachedText(c, "0", W - 58, y0 + 3, font, ink);
    }
    if (!view.mapper)
        return;
    const CoordinateMapper& m = *view.mapper;
    c->save();
    c->clipRect(SkRect::MakeLTRB(view.plotLeft, top, view.plotLeft + view.plotWidth, top + h));
    SkPaint line(CompareLayer::kColor);
    line.setStyle(SkPaint::kStroke_Style);
    line.setStrokeWidth(1.5f);
    line.setAntiAlias(true);
    bool havePrev = false, drawn = false;
    float px = 0, py = 0;
    double last = 0;
    for (uint64_t i = from; i < to; ++i) {
        double s;
        // A bar without a spread breaks the line, so no stroke bridges the gap.
        if (!spreadAt(i, s)) {
            havePrev = false;
            continue;
        }
        const float x = m.xForRow(double(i)), y = yOf(s);
        if (havePrev)
            c->drawLine(px, py, x, y, line);
        havePrev = drawn = true;
        px = x;
        py = y;
        last = s;
    }
    c->restore();
    // Drawn after the clip is lifted, since the label is placed from the view's right edge and not
    // the plot's. The value is that of the rightmost shared bar in view, so it changes with
    // scrolling.
    if (drawn) {
        char text[32];
        numtext::format(text, sizeof text, "%+.2f", last);
        SkPaint ink(CompareLayer::kColor);
        ink.setAntiAlias(true);
        drawCachedText(c, text, W - 58, yOf(last) + 3, font, ink);
    }
}

} // namespace quorvane
