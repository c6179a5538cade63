// The price pass of the chart (see ChartCandlesPainter.h).
#include "chart/ChartCandlesPainter.h"
#include "chart/ChartRowPrice.h"

#include "chart/ChartTheme.h"
#include "chart/Viewport.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkShader.h"

#include "quorvane_engine.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvane {
namespace {

// Draws the price of a chart frame as candles or as a line, area or baseline. paintPrice sends
// other series to paintSeries and ends its candle loops before the newest row; paintFormingCandle
// draws that row from the live bar when formingCandleInView allows it. Both candle paths meet in
// drawCandle, which turns prices into whole pixels and picks colours from the theme. No state is
// kept between calls: rows, view, style and theme arrive in ChartCandleInputs, and the price scale
// in the mapper.
SkColor candleWithAlpha(uint32_t argb, unsigned a) { return SkColorSetA(argb, a); }

} // namespace

void ChartCandlesPainter::paintPrice(SkCanvas* c, const CoordinateMapper& m, const ChartCandleInputs& in) {
    if (in.series != ChartCandleInputs::Series::Candles) {
        paintSeries(c, m, in);
        return;
    }
    const auto* r = in.rows;
    const uint64_t count = in.rowCount;
    // The end is exclusive and at most count - 1, which leaves the newest row out: with 500 rows
    // and 100 bars in view from 400, the loops run over 400 to 498.
    const uint64_t end = std::min<uint64_t>(count - 1, in.visibleFirst + in.visibleCount);
    // Whole bars per pixel, rounded down: 3000 bars over 1200 pixels give 2, while 1000 bars give
    // 0 and take the one-candle-per-bar path. The floor of 1.0 prevents a division by zero on a
    // plot without width.
    const uint64_t k = uint64_t(double(in.visibleCount) / std::max(double(in.plotWidth), 1.0));
    const bool ha = in.haValues;
    const auto o = [&](uint64_t i) { return ha ? r[i].ha_open : r[i].open; };
    const auto hi = [&](uint64_t i) { return ha ? r[i].ha_high : r[i].high; };
    const auto lo = [&](uint64_t i) { return ha ? r[i].ha_low : r[i].low; };
    const auto cl = [&](uint64_t i) { return ha ? r[i].ha_close : r[i].close; };
    const auto haUp = [&](uint64_t i) { return r[i].ha_close >= r[i].ha_open; };
    if (k <= 1) {
        for (uint64_t i = in.visibleFirst; i < end; ++i) {
            const bool up = in.haColour ? haUp(i) : cl(i) >= o(i);
            drawCandle(c, m, in, i, o(i), hi(i), lo(i), cl(i), up, r[i].climax_tier, in.barWidth);
        }
        return;
    }
    for (uint64_t g = in.visibleFirst; g < end; g += k) {
        // The last group may be shorter. With k = 3 and rows 0 to 7 the groups are 0-2, 3-5 and
        // 6-7.
        const uint64_t last = std::min(g + k, end) - 1;
        double h = hi(g), l = lo(g);
        for (uint64_t i = g + 1; i <= last; ++i) {
            h = std::max(h, hi(i));
            l = std::min(l, lo(i));
        }
        // A group opens with its first bar and closes with its last, with the extremes of all
        // between. The Heikin-Ashi direction and the climax tier come from the last bar alone.
        const bool up = in.haColour ? haUp(last) : cl(last) >= o(g);
        drawCandle(c, m, in, g, o(g), h, l, cl(last), up, r[last].climax_tier, in.barWidth * float(k));
    }
}

void ChartCandlesPainter::drawCandle(SkCanvas* canvas, const CoordinateMapper& m, const ChartCandleInputs& in,
                                     unsigned long index, double open, double high, double low, double close, bool up,
                                     int climaxTier, float w) {
    const ChartTheme& theme = *in.theme;
    // The middle of the bar's slot, counted from the first visible bar. A grouped candle passes
    // its first row, so it sits on that row's slot.
    const float cx = float(m.plotLeft + (double(index) - double(in.visibleFirst) + 0.5) * m.barWidth);
    const float xr = std::round(cx);
    const float yH = std::round(m.priceToY(high)), yL = std::round(m.priceToY(low));
    const float yO = std::round(m.priceToY(open)), yC = std::round(m.priceToY(close));
    // An inverted scale puts the high below the low on screen, so the ends are sorted by y before
    // a rectangle is built.
    const float top = std::min(yH, yL), bottom = std::max(yH, yL);
    // Wider slots give up more pixels as the gap between bodies: a width of 4 gives a body of 3, 8
    // gives 6 and 12 gives 9.
    const int a = w < 3 ? 0 : (w <= 5 ? -1 : (w <= 11 ? -2 : -3));
    const int bodyW = std::max(1, int(std::floor(w)) + a);
    const int wickW = w >= 6 ? 2 : 1;
    // Keeps the index into theme.climax within 0 to 6. Index 0 is not used as a climax colour,
    // because each lookup also depends on tier.
    const int t = std::clamp(climaxTier, 0, 6);
    const bool tier = climaxTier >= 1;
    uint32_t body, wick, outline;
    const bool climaxStyle = in.climaxBodies;
    if (climaxStyle) {
        body = tier ? theme.climax[size_t(t)] : (up ? theme.haNeutralUpFill : theme.haNeutralDownFill);
        wick = tier ? theme.climax[size_t(t)] : (up ? theme.haNeutralUpWick : theme.haNeutralDownWick);
        outline = body;
    } else {
        body = up ? theme.up : theme.down;
        const uint32_t border = up ? theme.upBorder : theme.downBorder;
        // Tiers 2, 3, 5 and 6 colour the wick too; tiers 1 and 4 leave it in the border colour and
        // show only in the outline.
        wick = (t == 2 || t == 3 || t == 5 || t == 6) && tier ? theme.climax[size_t(t)] : border;
        outline = tier ? theme.climax[size_t(t)] : border;
    }
    SkPaint fill;
    fill.setAntiAlias(false);
    // Below three pixels there is no room for a body, so an open-high-low-close bar is drawn. At
    // xr = 100 the stem covers 100 to 101, the open tick 98 to 100 on the left and the close tick
    // 101 to 103 on the right.
    if (w < 3) {
        fill.setColor(tier ? theme.climax[size_t(t)] : body);
        canvas->drawRect(SkRect::MakeLTRB(xr, top, xr + 1, bottom), fill);
        canvas->drawRect(SkRect::MakeLTRB(xr - 2, yO, xr, yO + 1), fill);
        canvas->drawRect(SkRect::MakeLTRB(xr + 1, yC, xr + 3, yC + 1), fill);
        return;
    }
    fill.setColor(wick);
    const float wl = xr - float(wickW / 2);
    canvas->drawRect(SkRect::MakeLTRB(wl, top, wl + float(wickW), bottom), fill);
    const float bl = xr - float(bodyW / 2);
    float bt = std::min(yO, yC), bb = std::max(yO, yC);
    // A bar that closes where it opened still gets a body one pixel high.
    if (bb - bt < 1)
        bb = bt + 1;
    const SkRect bodyRect = SkRect::MakeLTRB(bl, bt, bl + float(bodyW), bb);
    fill.setColor(body);
    canvas->drawRect(bodyRect, fill);
    if (climaxStyle)
        return;
    SkPaint stroke;
    stroke.setStyle(SkPaint::kStroke_Style);
    stroke.setAntiAlias(false);
    // A wide stroke at about a quarter opacity forms a halo around the body. It goes down before
    // the tier outline, which then stays on top.
    if (climaxTier == 3 || climaxTier > 5) {
        stroke.setStrokeWidth(3);
        stroke.setColor(candleWithAlpha(theme.climax[size_t(t)], 0x40));
        canvas->drawRect(bodyRect.makeOutset(2, 2), stroke);
    }
    if (tier) {
        stroke.setStrokeWidth(2);
        stroke.setColor(theme.climax[size_t(t)]);
        canvas->drawRect(bodyRect, stroke);
    } else if (w >= 5) {
        stroke.setStrokeWidth(1);
        stroke.setColor(outline);
        // A stroke is centred on its path, so half a pixel of inset keeps the one-pixel outline
        // inside the body.
        canvas->drawRect(bodyRect.makeInset(0.5f, 0.5f), stroke);
    }
}

bool ChartCandlesPainter::formingCandleInView(const ChartCandleInputs& in) {
    // The empty check must come before rowCount - 1 below, which would wrap round on an unsigned
    // zero.
    if (!in.forming || !in.forming->seeded || in.series != ChartCandleInputs::Series::Candles || in.rowCount == 0)
        return false;
    const uint64_t last = in.rowCount - 1;
    return last >= in.visibleFirst && last < in.visibleFirst + in.visibleCount;
}

void ChartCandlesPainter::paintFormingCandle(SkCanvas* canvas, const CoordinateMapper& m, const ChartCandleInputs& in) {
    if (!formingCandleInView(in))
        return;
    const ChartLiveBar::FormingBar& f = *in.forming;
    const uint64_t last = in.rowCount - 1;
    const bool haUp = f.haClose >= f.haOpen;
    // The live bar carries both sets of prices. Real prices can still take the Heikin-Ashi
    // direction as their colour, as in paintPrice.
    if (in.haValues)
        drawCandle(canvas, m, in, last, f.haOpen, f.haHigh, f.haLow, f.haClose, haUp, f.climax, in.barWidth);
    else
        drawCandle(canvas, m, in, last, f.realOpen, f.realHigh, f.realLow, f.realClose,
                   in.haColour ? haUp : f.realClose >= f.realOpen, f.climax, in.barWidth);
}

void ChartCandlesPainter::paintSeries(SkCanvas* canvas, const CoordinateMapper& m, const ChartCandleInputs& in) {
    const auto* r = in.rows;
    if (!r || in.visibleCount == 0)
        return;
    const ChartTheme& theme = *in.theme;
    const uint64_t count = in.rowCount;
    std::vector<SkPoint> pts;
    pts.reserve(size_t(in.visibleCount));
    for (uint64_t i = in.visibleFirst; i < in.visibleFirst + in.visibleCount; ++i) {
        // The series follow the Heikin-Ashi close whatever haValues says. Only the newest row can
        // be replaced by the last trade, when that price is known and foldGate is open.
        double price = r[i].ha_close;
        if (i == count - 1 && chartprice::known(in.lastTradePrice) && in.foldGate)
            price = in.lastTradePrice;
        pts.push_back(
            {float(m.plotLeft + (double(i) - m.firstPos + 0.5) * m.barWidth), m.priceToY(price)});
    }
    if (pts.size() < 2)
        return;
    const bool inv = in.inverted;
    // Y grows downwards, so a last point at or above the first is a rise; an inverted scale turns
    // the comparison round.
    const bool rising = inv ? pts.back().fY > pts.front().fY : pts.back().fY <= pts.front().fY;
    const uint32_t color = rising ? theme.up : theme.down;
    const float bottom = in.plotTop + in.plotHeight;
    const SkRect plot = SkRect::MakeLTRB(in.plotLeft, in.plotTop, in.plotLeft + in.plotWidth, bottom);
    SkPath line, area;
    // The area starts and ends on the plot's bottom edge, which closes the shape under the line
    // for both the area and the baseline fill.
    area.moveTo(pts.front().fX, bottom);
    for (size_t i = 0; i < pts.size(); ++i) {
        if (i == 0)
            line.moveTo(pts[i].fX, pts[i].fY);
        else
            line.lineTo(pts[i].fX, pts[i].fY);
        area.lineTo(pts[i].fX, pts[i].fY);
    }
    area.lineTo(pts.back().fX, bottom);
    area.close();
    SkPaint stroke(color);
    stroke.setStyle(SkPaint::kStroke_Style);
    stroke.setStrokeWidth(2);
    stroke.setAntiAlias(true);

    if (in.series == ChartCandleInputs::Series::Area) {
        float top = bottom;
        for (const SkPoint& p : pts)
            top = std::min(top, p.fY);
        top = std::max(top, in.plotTop);
        SkPaint fill;
        fill.setAntiAlias(true);
        // A gradient needs two distinct ends; when the line lies at or below the bottom edge, a
        // flat colour is used instead.
        if (top < bottom) {
            const SkPoint ends[2] = {{0, top}, {0, bottom}};
            const SkColor colors[2] = {candleWithAlpha(color, 0x66), candleWithAlpha(color, 0)};
            fill.setShader(SkGradientShader::MakeLinear(ends, colors, nullptr, 2, SkTileMode::kClamp));
        } else {
            fill.setColor(candleWithAlpha(color, 0x40));
        }
        canvas->save();
        canvas->clipRect(plot, true);
        canvas->drawPath(area, fill);
        canvas->restore();
        canvas->drawPath(line, stroke);
        return;
    }
    if (in.series == ChartCandleInputs::Series::Baseline) {
        // The reference is the close of the row before the newest, even when that row is out of
        // view.
        const auto& baseRow = count >= 2 ? r[count - 2] : r[0];
        float by = m.priceToY(baseRow.ha_close);
        if (inv)
            by = 2 * in.plotTop + in.plotHeight - by;
        by = std::round(by) + 0.5f;
        // On an inverted scale y is mirrored about the plot's middle, snapped to a pixel centre
        // and mirrored back. With the plot from 10 to 110, 30.2 becomes 89.8, then 90.5, then
        // 29.5.
        if (inv)
            by = 2 * in.plotTop + in.plotHeight - by;
        SkPaint band;
        band.setAntiAlias(true);
        canvas->save();
        canvas->clipRect(SkRect::MakeLTRB(plot.fLeft, plot.fTop, plot.fRight, by), true);
        band.setColor(candleWithAlpha(inv ? theme.down : theme.up, 0x33));
        canvas->drawPath(area, band);
        canvas->restore();
        // Clips only ever narrow, so the upper clip has to be restored before the lower one is
        // set, or nothing would be left to draw in.
        canvas->save();
        canvas->clipRect(SkRect::MakeLTRB(plot.fLeft, by, plot.fRight, bottom), true);
        band.setColor(candleWithAlpha(inv ? theme.up : theme.down, 0x33));
        canvas->drawPath(area, band);
        canvas->restore();
        SkPaint base(candleWithAlpha(theme.fgDimmed, 0x90));
        base.setStyle(SkPaint::kStroke_Style);
        base.setStrokeWidth(1);
        canvas->drawLine(plot.fLeft, by, plot.fRight, by, base);
        SkPaint seg;
        seg.setStyle(SkPaint::kStroke_Style);
        seg.setStrokeWidth(1.9f);
        seg.setAntiAlias(true);
        for (size_t i = 1; i < pts.size(); ++i) {
            // Each segment gets one colour from its midpoint and is not split at the crossing:
            // ends at 40 and 50 against a baseline of 48.5 average 45, which counts as above.
            const bool above = (pts[i - 1].fY + pts[i].fY) / 2 <= by;
            seg.setColor(above != inv ? theme.up : theme.down);
            canvas->drawLine(pts[i - 1], pts[i], seg);
        }
        return;
    }
    canvas->drawPath(line, stroke);
}

} // namespace quorvane
