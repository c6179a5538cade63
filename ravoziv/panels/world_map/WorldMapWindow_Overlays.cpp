// The map's overlays drawn on the geography: where it is night, the trade-flow arcs, the
// positioning badges, the index board at the financial centres, pins on high-risk news, country
// names when zoomed in, and the ribbon of world quotes along the bottom edge.
#include "panels/world_map/WorldMapWindow.h"

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/world_map/DayNightLayer.h"
#include "panels/world_map/WorldMapPaint.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPath.h"
#include "core/numtext.h"

namespace quorvane {

using namespace worldmap;

namespace {

// Takes a fraction, so 0.0123 is formatted as 1.23 percent. The percent mark is added inside the
// callable and therefore does not end up behind a text that orMissing puts in its place.
QString signedPercent(double fraction, int decimals) {
    return numtext::orMissing(fraction * 100, [&] {
        return numtext::signedFixed(fraction * 100, decimals) + QLatin1Char('%');
    });
}

// The comparisons are strict, so rectangles that merely touch do not count as overlapping: 0 to 10
// and 10 to 20 may stand side by side.
bool rectsIntersect(const SkRect& a, const SkRect& b) {
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

} // namespace

// --- day and night ---

void WorldMapWindow::drawDayNight(SkCanvas* canvas) {
    // Uses the same clock as the session tooltips, so the shading follows the replayed moment.
    if (m_dayNightOn)
        m_dayNight.paint(canvas, m_view, m_timeMachineOn ? m_timeMachineMs : nowMs(), lightTheme());
}

// --- trade flows ---

void WorldMapWindow::drawTradeFlows(SkCanvas* canvas) {
    if (!m_tradeFlowsOn || m_data.tradeFlows.empty())
        return;
    // Starting at 1 keeps the division below valid when all the flows are zero.
    double largest = 1;
    for (const TradeFlow& f : m_data.tradeFlows)
        largest = std::max(largest, f.exportsUsd);
    const float w = float(m_view.viewWidth);
    for (const TradeFlow& f : m_data.tradeFlows) {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        const bool a = project(f.fromLon, f.fromLat, x1, y1);
        const bool b = project(f.toLon, f.toLat, x2, y2);
        // On the globe both ends must be on the visible side. On the flat map an arc spanning more
        // than 70% of the view width is dropped, which keeps long streaks off the map: 700 px at a
        // width of 1000.
        if (m_view.globeMode ? !(a && b) : std::fabs(x2 - x1) > 0.7f * w)
            continue;
        const double c = std::clamp(f.exportsUsd / largest, 0.0, 1.0);
        if (c < 0.05)
            continue;
        const float L = std::hypot(x2 - x1, y2 - y1);
        // The unit normal of the line from start to end, or zero for ends less than a pixel apart,
        // which avoids dividing by a tiny length. Swapping the ends flips it, so flows in opposite
        // directions bow to opposite sides and stay apart.
        const float nx = L > 1 ? -(y2 - y1) / L : 0, ny = L > 1 ? (x2 - x1) / L : 0;
        SkPath arc;
        arc.moveTo(x1, y1);
        // The curve reaches half the height of its control point: for ends 200 px apart the
        // control point is 36 px off the line and the arc 18 px.
        arc.quadTo((x1 + x2) / 2 + nx * 0.18f * L, (y1 + y2) / 2 + ny * 0.18f * L, x2, y2);
        // Small flows share one faint tone; above that the strength grows with the share. A share
        // of 0.1 gives alpha 24, 0.5 gives 128 and 1 gives 216, while the width runs up to 2.2.
        const unsigned alpha = c < 0.15 ? 24u : 40u + unsigned(std::trunc(176 * c));
        canvas->drawPath(arc, strokePaint((alpha << 24) | 0x6A8BA8, float(0.4 + 1.8 * c)));
    }
}

// --- positioning badges ---

void WorldMapWindow::drawCotLayer(SkCanvas* canvas) {
    if (!m_cotOn)
        return;
    const float w = float(m_view.viewWidth), h = float(m_view.viewHeight);
    for (const CotBadge& b : m_data.cotBadges) {
        float x = 0, y = 0;
        // The 30 px margin keeps a badge whose anchor has just left the view from vanishing while
        // part of it would still show.
        if (!b.hasData || !project(b.lon, b.lat, x, y) || x < -30 || x > w + 30 || y < 26 || y > h + 10)
            continue;
        const QString text =
            QStringLiteral("%1 %2%")
                .arg(b.root, numtext::signedFigure(b.netRatio, QString::number(int(std::trunc(std::fabs(b.netRatio) * 100)))));
        const float tw = textWidth(text, 9.5f);
        // Opacity rises with the size of the position and levels off at 40%: 136 for 0, 184 for
        // 0.2 and 232 from 0.4 up.
        const unsigned alpha = 136 + unsigned(std::floor(std::min(std::fabs(b.netRatio), 0.4) / 0.4 * 96));
        canvas->drawRect(SkRect::MakeLTRB(x - (tw + 12) / 2, y - 7.5f, x + (tw + 12) / 2, y + 7.5f),
                         fillPaint(withAlpha(b.netRatio >= 0 ? kLong : kShort, alpha), false));
        drawText(canvas, text, x - tw / 2, y + 3.5f, 9.5f, 0xFF080A0C);
    }
}

// --- index board ---

void WorldMapWindow::drawIndexBoard(SkCanvas* canvas) {
    if (!m_indexBoardOn || !m_data.indicesLoaded)
        return;
    // Longitude comes before latitude. The order is also the priority for space, since earlier
    // labels keep their place and later ones move out of their way.
    static const struct {
        const char* symbol;
        double lon, lat;
    } kBoard[] = {{"SPX", -74.01, 40.71},   {"FTSE", -0.09, 51.51},  {"DAX", 8.68, 50.11},   {"CAC", 2.35, 48.86},
                  {"SMI", 8.54, 47.37},     {"N225", 139.69, 35.69}, {"HSI", 114.16, 22.28}, {"SHCOMP", 121.47, 31.23},
                  {"KOSPI", 126.98, 37.57}, {"NIFTY", 72.88, 19.07}};
    const float w = float(m_view.viewWidth), h = float(m_view.viewHeight);
    std::vector<SkRect> placed;
    for (const auto& row : kBoard) {
        const IndexQuote* quote = nullptr;
        for (const IndexQuote& q : m_data.indexQuotes)
            if (q.valid && q.symbol == QLatin1String(row.symbol)) {
                quote = &q;
                break;
            }
        float x = 0, y = 0;
        if (!quote || !project(row.lon, row.lat, x, y) || x < -40 || x > w + 40 || y < 26 || y > h)
            continue;
        const QString text = QStringLiteral("%1 %2").arg(quote->symbol, signedPercent(quote->changePct, 1));
        const float tw = textWidth(text, 9.5f);
        SkRect r = SkRect::MakeXYWH(x + 6, y - 18, tw + 12, 15);
        // Slides the label down until it clears all placed ones with 2 px to spare. A label 15 px
        // high at 100 blocks 98 to 117, so one step of 18 to 118 is enough. Each move is checked
        // against the whole list again, and after 12 moves the label is drawn where it stands, so
        // crowding cannot loop forever.
        for (int moves = 0; moves < 12;) {
            bool overlap = false;
            for (const SkRect& p : placed)
                if (rectsIntersect(r, SkRect::MakeLTRB(p.left() - 2, p.top() - 2, p.right() + 2, p.bottom() + 2))) {
                    overlap = true;
                    break;
                }
            if (!overlap)
                break;
            r.offset(0, 18);
            ++moves;
        }
        placed.push_back(r);
        // The colour follows the figure as rounded for display, so -0.03%, shown with one decimal,
        // is not painted as a loss. Opacity is full from a change of 2%; 1% gives 227.
        const uint32_t color =
            withAlpha(numtext::asShown(quote->changePct * 100, 1) >= 0 ? kLong : kShort,
                      200 + unsigned(std::floor(std::min(std::fabs(quote->changePct) / 0.02, 1.0) * 55)));
        canvas->drawCircle(x, y, 2.4f, fillPaint(color));
        // An unmoved label has its top at y - 18, so the connecting line appears only for labels
        // that were pushed down.
        if (r.top() > y - 14)
            canvas->drawLine(x, y, r.left() + 1, r.top() + 7.5f, strokePaint(withAlpha(color, 0x70), 0));
        canvas->drawRect(r, fillPaint(color, false));
        drawText(canvas, text, r.left() + 6, r.top() + 11, 9.5f, 0xFF080A0C);
    }
}

// --- news pins ---

void WorldMapWindow::drawNewsPins(SkCanvas* canvas) {
    if (!m_newsPinsOn || m_data.eventSeverity.isEmpty())
        return;
    // Swings between 0 and 1 with the animation phase and drives both the ring's opacity (64 to
    // 176) and its radius (4 to 6 px). It is computed once, so all pins pulse in step.
    const double a = 0.5 + 0.5 * std::sin(0.13 * m_animPhase);
    const SkPaint ring = strokePaint((unsigned(64 + std::floor(a * 112)) << 24) | 0xFF6B35, 1.2f);
    const SkPaint dot = fillPaint(rgba(kAccent));
    const float w = float(m_view.viewWidth), h = float(m_view.viewHeight);
    for (auto it = m_data.eventSeverity.constBegin(); it != m_data.eventSeverity.constEnd(); ++it) {
        // A pin needs a severity of at least 0.5 and a headline; a country with no headline entry
        // reads as empty and is skipped.
        if (it.value() < 0.5 || m_data.eventHeadline.value(it.key()).isEmpty())
            continue;
        const auto center = m_data.countryCenters.constFind(it.key());
        float x = 0, y = 0;
        if (center == m_data.countryCenters.constEnd() || !project(center->x(), center->y(), x, y) || x < 0 || x > w ||
            y < 26 || y > h)
            continue;
        canvas->drawCircle(x, y, float(4 + 2 * a), ring);
        canvas->drawCircle(x, y, 1.8f, dot);
    }
}

// --- country names ---

void WorldMapWindow::drawMapLabels(SkCanvas* canvas) {
    if (currentZoom() < 2.3)
        return;
    const float w = float(m_view.viewWidth), h = float(m_view.viewHeight);
    std::vector<SkRect> placed;
    // m_labelPoints runs parallel to m_countries by index, and the loop stops at the end of the
    // shorter one. An empty entry means the country gets no label.
    for (size_t i = 0; i < m_countries.size() && i < m_labelPoints.size(); ++i) {
        const Country& c = m_countries[i];
        const std::optional<QPointF>& at = m_labelPoints[i];
        float x = 0, y = 0;
        if (c.name.isEmpty() || !at || !project(at->x(), at->y(), x, y) || x < 4 || x > w - 4 || y < 32 ||
            y > h - 4)
            continue;
        // Translated before measuring, because the width decides both the centring and the
        // collision test.
        const QString name = trCountry(c.name);
        const float tw = textWidth(name, 10);
        const float l = x - tw / 2;
        const SkRect r = SkRect::MakeLTRB(l - 2, y - 9, l + tw + 2, y + 4);
        // Earlier countries win: a name that would overlap is left out, not moved as on the index
        // board, and it reserves no space.
        if (std::any_of(placed.begin(), placed.end(), [&r](const SkRect& p) { return rectsIntersect(r, p); }))
            continue;
        placed.push_back(r);
        // The dark copy goes first, one pixel down and right, so that the light text lies over its
        // own shadow.
        drawText(canvas, name, l + 1, y + 1, 10, 0xCC06080C);
        drawText(canvas, name, l, y, 10, 0xFFEAECF0);
    }
}

// --- quote ribbon ---

void WorldMapWindow::drawQuoteRibbon(SkCanvas* canvas) {
    if (!m_ribbonOn)
        return;
    const float w = float(m_view.viewWidth), h = float(m_view.viewHeight);
    const float r = w - 8;
    const std::optional<float> top = quoteRibbonTop(w, h, m_timeMachineOn);
    if (!top)
        return;
    const float t = *top;
    canvas->drawRect(SkRect::MakeLTRB(148, t, r, t + 20), fillPaint(withAlpha(kBgCard, 0xF2)));
    canvas->drawLine(148, t + 0.5f, r, t + 0.5f, strokePaint(rgba(kBorderStrong), 0, false));
    const float base = t + 14;
    // An Arabic desk reads the ribbon from its right end, each price and change after its symbol.
    const CardSide side{canvas, 148, r};
    // The bar is already painted at this point, so a missing feed shows as a notice and not as an
    // absent ribbon.
    if (!m_data.indicesLoaded) {
        side.leading(tr_(QStringLiteral("WORLD MARKETS \u2014 no feed")), 158, base, 9, rgba(kTextMuted));
        return;
    }
    static const char* const kSyms[] = {"SPX", "NDX", "DAX", "N225", "US10Y", "DXY", "GOLD", "WTI", "BTC", "VIX"};
    float x = 158;
    // The order is the priority: the first quote that does not fit ends the ribbon, even if a
    // later one were shorter. A symbol without a valid quote leaves no gap, as x moves on only
    // after drawing.
    for (const char* sym : kSyms) {
        const IndexQuote* quote = nullptr;
        for (const IndexQuote& q : m_data.indexQuotes)
            if (q.valid && q.symbol == QLatin1String(sym)) {
                quote = &q;
                break;
            }
        if (!quote)
            continue;
        const QString symbol = QLatin1String(sym);
        // Decimals shrink as prices grow: none from 1000, two from 1, four below that, as in 5321,
        // 17.25 and 0.8421.
        const QString price = numtext::number(quote->last, 'f', quote->last >= 1000 ? 0 : quote->last >= 1 ? 2 : 4);
        const QString change = signedPercent(quote->changePct, 2);
        const float w1 = textWidth(symbol + QLatin1Char(' '), 9), w2 = textWidth(price + QLatin1Char(' '), 9.5f),
                    w3 = textWidth(change, 9);
        // The 18 px after the change text are the gap, with the divider in its middle. From x =
        // 158 and widths of 25, 40 and 35 the next quote starts at 276 and the divider stands at
        // 267.
        const float e = x + w1 + w2 + w3 + 18;
        if (r - 4 < e)
            break;
        side.leading(symbol, x, base, 9, rgba(kTextMuted));
        side.leading(price, x + w1, base, 9.5f, rgba(kTextPrimary));
        side.leading(change, x + w1 + w2, base, 9,
                     numtext::asShown(quote->changePct * 100, 2) >= 0 ? rgba(kLong) : rgba(kShort));
        // Drawn straight on the canvas, so its x has to go through side.x to match the side the
        // texts are laid out from.
        canvas->drawLine(side.x(e - 9), t + 4, side.x(e - 9), t + 16,
                         strokePaint(withAlpha(kBorderStrong, 0x80), 0, false));
        x = e;
    }
}

} // namespace quorvane
