// The reviewed round trip's band, fill triangles and result.
#include "chart/TradeMarkLayer.h"

#include "chart/ChartRowPrice.h"
#include "chart/ChartTheme.h"
#include "chart/ChartTimeAxis.h"
#include "chart/Viewport.h"
#include "core/numtext.h"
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

bool TradeMarkLayer::excursionToPrices(double entry, double favourable, double adverse, double quantity,
                                       double multiplier, int direction, double* favourablePrice,
                                       double* adversePrice) {
    // Crude and calendar spreads trade through zero: an entry below it is a price, and only 0,
    // the journal's "no price", has none.
    if (!std::isfinite(entry) || !chartprice::known(entry))
        return false;
    double s = quantity * multiplier;
    if (!(s > 0) || (favourable == 0 && adverse == 0))
        return false;
    if (direction < 0)
        s = -s;
    if (favourablePrice)
        *favourablePrice = entry + favourable / s;
    if (adversePrice)
        *adversePrice = entry + adverse / s;
    return true;
}

bool TradeMarkLayer::clear() {
    if (!m_mark.active && m_mark.fills.isEmpty())
        return false;
    m_mark = ChartTradeMark{};
    ++m_generation;
    changed(ChartLayerChange::Marks);
    return true;
}

void TradeMarkLayer::paint(SkCanvas* c, const ChartLayerView& view) {
    const ChartTradeMark& t = m_mark;
    if (!t.active || view.visibleCount == 0 || !(view.plotHeight > 0) || !(view.plotWidth > 1) || view.rowCount == 0 ||
        !view.mapper || !view.theme || !view.times)
        return;
    const ChartTheme& theme = *view.theme;
    const CoordinateMapper& m = *view.mapper;
    const ChartTimeAxis& times = *view.times;
    const float L = view.plotLeft, R = view.plotLeft + view.plotWidth, T = view.plotTop;
    const float B = view.plotTop + view.plotHeight;
    const float xOpen = times.xInBar(t.openMs), xClose = times.xInBar(t.closeMs);
    // A trip opened before the bars in view and closed after them holds the whole view: zoomed
    // into a long swing's middle, its band still lies across the plot. One that lies wholly on
    // one side has no band here.
    const int64_t lastVisible = int64_t(view.visibleFirst + view.visibleCount) - 1;
    const bool spansView = std::isnan(xOpen) && std::isnan(xClose) &&
                           times.barAt(t.openMs) < int64_t(view.visibleFirst) && times.barAt(t.closeMs) > lastVisible;
    // 0 is an excursion not known; a trip in crude under zero has its best or worst price below.
    const auto price = [](double p) { return std::isfinite(p) && chartprice::known(p); };
    const bool bandInView = spansView || !(std::isnan(xOpen) && std::isnan(xClose));
    if (price(t.favourablePrice) && price(t.adversePrice) && bandInView) {
        float x0 = std::isnan(xOpen) ? L : xOpen, x1 = std::isnan(xClose) ? R : xClose;
        if (x0 > x1)
            std::swap(x0, x1);
        x0 = std::clamp(x0, L, R);
        x1 = std::clamp(x1, L, R);
        const float yf = m.priceToY(t.favourablePrice), ya = m.priceToY(t.adversePrice);
        SkPaint band(SkColorSetA(theme.accent, 0x1e));
        c->drawRect(SkRect::MakeLTRB(x0, std::min(yf, ya), x1, std::max(yf, ya)), band);
        SkPaint line;
        line.setStyle(SkPaint::kStroke_Style);
        line.setStrokeWidth(1);
        line.setColor(SkColorSetA(theme.up, 0x70));
        c->drawLine(x0, yf, x1, yf, line);
        line.setColor(SkColorSetA(theme.down, 0x70));
        c->drawLine(x0, ya, x1, ya, line);
    }
    // A buy's triangle stands under its price and a sell's over it, 3 to 11 px away. A fill beyond
    // the prices in view is held at the plot's edge with its whole triangle inside; fills that
    // would cover one another (a scale-in of three lots at one print) stack away from their price.
    constexpr float kNear = 3, kFar = 11, kStack = 9, kHalfWidth = 5;
    m_placedFills.clear();
    for (const ChartTradeMarkFill& f : t.fills) {
        const float x = times.xInBar(f.timeMs);
        if (std::isnan(x))
            continue;
        const float lo = f.buy ? T + 6 : T + kFar, hi = std::max(lo, f.buy ? B - kFar : B - 6);
        float y = std::clamp(m.priceToY(f.price), lo, hi);
        const auto box = [&](float at) {
            return f.buy ? SkRect::MakeLTRB(x - kHalfWidth, at + kNear, x + kHalfWidth, at + kFar)
                         : SkRect::MakeLTRB(x - kHalfWidth, at - kFar, x + kHalfWidth, at - kNear);
        };
        for (size_t tries = 0; tries < m_placedFills.size(); ++tries) {
            const SkRect mine = box(y);
            const bool covers = std::any_of(m_placedFills.cbegin(), m_placedFills.cend(),
                                            [&](const SkRect& r) { return r.intersects(mine); });
            const float next = f.buy ? y + kStack : y - kStack;
            if (!covers || next < lo || next > hi)
                break;
            y = next;
        }
        m_placedFills.push_back(box(y));
        SkPath tri;
        if (f.buy)
            tri.moveTo(x, y + kNear).lineTo(x - kHalfWidth, y + kFar).lineTo(x + kHalfWidth, y + kFar).close();
        else
            tri.moveTo(x, y - kNear).lineTo(x - kHalfWidth, y - kFar).lineTo(x + kHalfWidth, y - kFar).close();
        SkPaint p(SkColorSetA(f.buy ? theme.up : theme.down, f.entry ? 0xe0 : 0xc0));
        p.setAntiAlias(true);
        if (!f.entry) {
            p.setStyle(SkPaint::kStroke_Style);
            p.setStrokeWidth(1.4f);
        }
        c->drawPath(tri, p);
    }
    if (std::isnan(xOpen) || t.fills.isEmpty())
        return;
    char text[40];
    numtext::format(text, sizeof text, "%s$%.0f", t.netPnl >= 0 ? "+" : "-", std::abs(t.netPnl));
    const SkFont font(monoTypeface(), 9.5f);
    const float tw = measureAscii(font, text, std::strlen(text));
    const float x = std::clamp(xOpen - tw / 2, L + 2, std::max(L + 2, R - tw - 2));
    SkPaint back(SkColorSetA(theme.bgPanel, 0xe6));
    c->drawRect(SkRect::MakeXYWH(x - 4, T + 2, tw + 8, 14), back);
    SkPaint ink(t.netPnl >= 0 ? theme.up : theme.down);
    ink.setAntiAlias(true);
    drawCachedText(c, text, x, T + 12, font, ink);
}

} // namespace quorvane
