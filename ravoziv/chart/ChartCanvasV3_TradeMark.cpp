// One reviewed journal round trip over the price pane: the band between its best and worst
// excursion across its time span, a triangle per fill and the net result above the entry.
#include "chart/ChartCanvasV3.h"

#include "engine_bridge/ChartV2Workspace.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/skia_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace quorvane {

// Turns money excursions into prices by dividing by the money one point is worth. With entry 100,
// quantity 2 and multiplier 50 a point is worth 100, so +500 and -200 become 105 and 98 for a
// long. For a short the divisor is -100 and they become 95 and 102. On false the outputs are left
// untouched; either pointer may be null.
bool ChartCanvasV3::excursionToPrices(double entry, double favourable, double adverse, double quantity,
                                      double multiplier, int direction, double* favourablePrice, double* adversePrice) {
    // Written as a negated comparison so that NaN is refused along with zero and negative prices.
    if (!(entry > 0))
        return false;
    double s = quantity * multiplier;
    // The size must be positive, since the side comes from direction alone. Two zero excursions
    // leave no band to show.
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

void ChartCanvasV3::setTradeMark(const TradeMark& mark) {
    m_tradeMark = mark;
    ++m_sceneObjectsGeneration;
    markDirty();
}

void ChartCanvasV3::clearTradeMark() {
    // Nothing to clear means no new generation and no repaint.
    if (!m_tradeMark.active && m_tradeMark.fills.isEmpty())
        return;
    m_tradeMark = TradeMark{};
    ++m_sceneObjectsGeneration;
    markDirty();
}

// Gives the x of a moment inside its bar, or NaN when there are no rows, the time is before the
// first bar, or its bar is out of view. Callers must test for NaN. The rows must be in ascending
// time order for the search to work.
float ChartCanvasV3::tradeTimeToX(int64_t timeMs) const {
    constexpr float none = std::numeric_limits<float>::quiet_NaN();
    const auto* r = rows();
    const uint64_t n = rowCount();
    if (!r || n == 0)
        return none;
    // Bar times may be in seconds or milliseconds; the smaller numbers are seconds, so 1700000000
    // becomes 1700000000000.
    const auto ms = [&](uint64_t i) { return r[i].time < 1000000000001LL ? r[i].time * 1000 : r[i].time; };
    uint64_t lo = 0, hi = n; // first bar starting later than the time
    // Bars before lo start at or before the time, bars from hi on start later. The loop ends when
    // the two meet.
    while (lo < hi) {
        const uint64_t mid = (lo + hi) / 2;
        if (ms(mid) > timeMs)
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo == 0)
        return none;
    const uint64_t bar = lo - 1;
    if (bar < m_visibleFirst || bar >= m_visibleFirst + m_visibleCount)
        return none;
    const int64_t start = ms(bar);
    // A bar lasts until the next one starts. The last bar, or one whose successor does not start
    // later, counts as one minute. A time past that end gives a fraction of 1 and stays on the
    // bar's right side.
    const int64_t duration = bar + 1 < n && ms(bar + 1) > start ? ms(bar + 1) - start : 60000;
    const double fraction = std::clamp(double(timeMs - start) / double(duration), 0.0, 1.0);
    const float spacing =
        m_viewport.barWidth > 0 ? m_viewport.barWidth : m_plotWidth / float(std::max<uint64_t>(m_visibleCount, 1));
    const float w = m_effectiveBarWidth;
    // The candle's body is narrower than its slot: widths of 2, 5, 8 and 12 give bodies of 2, 4, 6
    // and 9 px.
    const int a = w < 3 ? 0 : (w <= 5 ? -1 : (w <= 11 ? -2 : -3));
    const float body = float(std::max(1, int(std::floor(w)) + a));
    // The moment is spread over the body and not the slot: a quarter into a bar with an 8 px body
    // lies 2 px left of its centre.
    return float(m_plotLeft + (double(bar) - m_viewport.position() + 0.5) * spacing + (fraction - 0.5) * body);
}

void ChartCanvasV3::drawTradeOverlay(SkCanvas* c) const {
    const TradeMark& t = m_tradeMark;
    if (!t.active || m_visibleCount == 0 || !(m_plotHeight > 0) || !(m_plotWidth > 1) || rowCount() == 0)
        return;
    const CoordinateMapper m = mapperFor(m_viewport, m_shownPriceLo, m_shownPriceHi);
    const float L = m_plotLeft, R = m_plotLeft + m_plotWidth, T = m_plotTop, B = m_plotTop + m_plotHeight;
    const float xOpen = tradeTimeToX(t.openMs), xClose = tradeTimeToX(t.closeMs);
    // One end out of view is replaced by the plot's edge, left for the open and right for the
    // close. With both out of view no band is drawn.
    if (t.favourablePrice > 0 && t.adversePrice > 0 && !(std::isnan(xOpen) && std::isnan(xClose))) {
        float x0 = std::isnan(xOpen) ? L : xOpen, x1 = std::isnan(xClose) ? R : xClose;
        if (x0 > x1)
            std::swap(x0, x1);
        x0 = std::clamp(x0, L, R);
        x1 = std::clamp(x1, L, R);
        const float yf = m.priceToY(t.favourablePrice), ya = m.priceToY(t.adversePrice);
        SkPaint band(SkColorSetA(m_theme.accent, 0x1e));
        // The favourable price is the lower one for a short, so top and bottom are sorted here.
        c->drawRect(SkRect::MakeLTRB(x0, std::min(yf, ya), x1, std::max(yf, ya)), band);
        SkPaint line;
        line.setStyle(SkPaint::kStroke_Style);
        line.setStrokeWidth(1);
        line.setColor(SkColorSetA(m_theme.up, 0x70));
        c->drawLine(x0, yf, x1, yf, line);
        line.setColor(SkColorSetA(m_theme.down, 0x70));
        c->drawLine(x0, ya, x1, ya, line);
    }
    for (const TradeMarkFill& f : t.fills) {
        const float x = tradeTimeToX(f.timeMs);
        if (std::isnan(x))
            continue;
        // A fill outside the shown prices is held 6 px inside the plot's edge instead of
        // vanishing.
        const float y = std::clamp(m.priceToY(f.price), T + 6, B - 6);
        SkPath tri;
        // A buy points up from below its price, a sell down from above, each tip 3 px off it.
        if (f.buy)
            tri.moveTo(x, y + 3).lineTo(x - 5, y + 11).lineTo(x + 5, y + 11).close();
        else
            tri.moveTo(x, y - 3).lineTo(x - 5, y - 11).lineTo(x + 5, y - 11).close();
        SkPaint p(SkColorSetA(f.buy ? m_theme.up : m_theme.down, f.entry ? 0xe0 : 0xc0));
        p.setAntiAlias(true);
        // Entries are filled, exits only outlined.
        if (!f.entry) {
            p.setStyle(SkPaint::kStroke_Style);
            p.setStrokeWidth(1.4f);
        }
        c->drawPath(tri, p);
    }
    if (std::isnan(xOpen) || t.fills.isEmpty())
        return;
    char text[40];
    // The sign is written apart from the amount so that it comes before the dollar sign: -250.4
    // reads "-$250".
    std::snprintf(text, sizeof text, "%s$%.0f", t.netPnl >= 0 ? "+" : "-", std::abs(t.netPnl));
    const SkFont font(monoTypeface(), 9.5f);
    const float tw = measureAscii(font, text, std::strlen(text));
    // Centred on the open and kept inside the plot. The inner max keeps the upper bound from
    // falling below the lower one in a narrow plot, which std::clamp does not allow.
    const float x = std::clamp(xOpen - tw / 2, L + 2, std::max(L + 2, R - tw - 2));
    SkPaint back(SkColorSetA(m_theme.bgPanel, 0xe6));
    c->drawRect(SkRect::MakeXYWH(x - 4, T + 2, tw + 8, 14), back);
    SkPaint ink(t.netPnl >= 0 ? m_theme.up : m_theme.down);
    ink.setAntiAlias(true);
    drawCachedText(c, text, x, T + 12, font, ink);
}

} // namespace quorvane
