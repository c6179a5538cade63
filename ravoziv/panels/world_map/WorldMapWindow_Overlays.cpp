// The map's overlays drawn on the geography: where it is night, the trade-flow arcs, the
// positioning badges, the index board at the financial centres, pins on high-risk news, country
// names when zoomed in, and the ribbon of world quotes along the bottom edge.
#include "panels/world_map/WorldMapWindow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/world_map/CellRegions.h"
#include "panels/world_map/GlobeGeography.h"
#include "panels/world_map/WorldMapPaint.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPath.h"
#include "core/numtext.h"

namespace quorvane {

using namespace worldmap;

namespace {

constexpr double kOverlayDeg = std::numbers::pi / 180.0;

QString signedPercent(double fraction, int decimals) {
    return numtext::orMissing(fraction * 100, [&] {
        return (fraction >= 0 ? QStringLiteral("+") : QString()) + numtext::number(fraction * 100, 'f', decimals) +
               QLatin1Char('%');
    });
}

bool rectsIntersect(const SkRect& a, const SkRect& b) {
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

} // namespace

// --- day and night ---

void WorldMapWindow::drawDayNight(SkCanvas* canvas) {
    if (!m_dayNightOn)
        return;
    const qint64 t = m_timeMachineOn ? m_timeMachineMs : nowMs();
    const float w = float(m_view.viewWidth), h = float(m_view.viewHeight);
    const bool light = lightTheme();
    // The cells' corners, 3 degrees apart: 121 longitudes from -180, 60 latitudes from -88, each
    // placed once a frame (a corner is shared by four cells). On the globe they are turned as unit
    // vectors made once.
    constexpr int kCols = 121, kRows = 60;
    static const std::vector<UnitVector> kCorners = [] {
        std::vector<UnitVector> corners;
        corners.reserve(size_t(kCols * kRows));
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kCols; ++i)
                corners.push_back(unitVector(-180 + 3 * i, -88 + 3 * j));
        return corners;
    }();
    using Corner = DayNightCorner;
    std::vector<Corner>& placed = m_dayNightCorners;
    placed.assign(size_t(kCols * kRows), Corner{});
    if (m_view.globeMode) {
        const GlobeFrame frame(m_view);
        for (size_t k = 0; k < placed.size(); ++k) {
            const UnitVector& p = kCorners[k];
            Corner& c = placed[k];
            c.x = frame.screenX(p);
            c.y = frame.screenY(p);
            c.usable = frame.visible(p) && std::isfinite(c.x) && std::isfinite(c.y);
        }
    } else {
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kCols; ++i) {
                Corner& c = placed[size_t(j * kCols + i)];
                project(-180 + 3 * i, -88 + 3 * j, c.x, c.y);
                c.usable = true;
            }
    }
    // The sun's height over each cell's centre, worked out once a minute (a spin only moves
    // the corners): the sines and arc sines of seven thousand cells cost more than their fill.
    const qint64 minute = std::max<qint64>(t, 0) / 60000;
    if (minute != m_dayNightMinute || light != m_dayNightLight ||
        m_dayNightCellShade.size() != size_t((kCols - 1) * (kRows - 1))) {
        const double s = double(minute) * 60.0;
        const double day = std::floor(std::fmod(s, 31557600.0) / 86400.0);
        const double decl = -23.44 * std::cos(2 * std::numbers::pi * (day + 10) / 365.25) * kOverlayDeg;
        const double subsolar = wrapLongitude(-15.0 * (std::fmod(s, 86400.0) / 3600.0 - 12.0));
        const int A = light ? 86 : 255;
        const uint32_t twilight = light ? 0x5C607E : 0x18122A;
        const uint32_t night = light ? 0x465068 : 0x020614;
        const double sinD = std::sin(decl), cosD = std::cos(decl);
        m_dayNightCellShade.assign(size_t((kCols - 1) * (kRows - 1)), 0);
        for (int j = 0; j + 1 < kRows; ++j) {
            const double phi = (-88 + 3 * j + 1.5) * kOverlayDeg;
            const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
            for (int i = 0; i + 1 < kCols; ++i) {
                const double lam = (-180 + 3 * i + 1.5 - subsolar) * kOverlayDeg;
                const double e = std::asin(std::clamp(sinD * sinPhi + cosD * cosPhi * std::cos(lam), -1.0, 1.0));
                if (e >= 0)
                    continue;
                const double k = std::clamp(e / kOverlayDeg / -18.0, 0.0, 1.0);
                const unsigned alpha = unsigned(A * int(40 + 135 * k) / 255);
                // Never 0: the least alpha is 40 * 86 / 255.
                m_dayNightCellShade[size_t(j * (kCols - 1) + i)] = (alpha << 24) | (k < 0.17 ? twilight : night);
            }
        }
        m_dayNightMinute = minute;
        m_dayNightLight = light;
    }
    // The cells drawn this frame by shade; the cells of one shade meet edge to edge and never
    // overlap, so each shade's region is filled as its outline, once.
    constexpr int kCellCols = kCols - 1, kCellRows = kRows - 1;
    std::vector<uint32_t>& drawn = m_dayNightDrawn;
    drawn.assign(size_t(kCellCols * kCellRows), 0);
    for (int j = 0; j < kCellRows; ++j) {
        for (int i = 0; i < kCellCols; ++i) {
            const uint32_t shade = m_dayNightCellShade[size_t(j * kCellCols + i)];
            if (shade == 0)
                continue;
            const Corner* cell[4] = {&placed[size_t(j * kCols + i)], &placed[size_t(j * kCols + i + 1)],
                                     &placed[size_t((j + 1) * kCols + i + 1)], &placed[size_t((j + 1) * kCols + i)]};
            if (!(cell[0]->usable && cell[1]->usable && cell[2]->usable && cell[3]->usable))
                continue;
            const auto [minX, maxX] = std::minmax({cell[0]->x, cell[1]->x, cell[2]->x, cell[3]->x});
            const auto [minY, maxY] = std::minmax({cell[0]->y, cell[1]->y, cell[2]->y, cell[3]->y});
            if (maxX < -10 || minX > w + 10 || maxY < 26 || minY > h + 10)
                continue;
            drawn[size_t(j * kCellCols + i)] = shade;
        }
    }
    CellRegions& regions = m_dayNightRegions;
    regions.trace(kCellCols, kCellRows, drawn.data());
    // The grid's corners are numbered as the placed corners are.
    SkPath& path = m_dayNightPath;
    for (const CellRegions::Region& region : regions.regions()) {
        path.reset();
        for (size_t l = region.firstLoop; l < region.firstLoop + region.loopCount; ++l) {
            const CellRegions::Loop& loop = regions.loops()[l];
            for (size_t k = 0; k < loop.count; ++k) {
                const Corner& c = placed[size_t(regions.corners()[loop.first + k])];
                if (k == 0)
                    path.moveTo(c.x, c.y);
                else
                    path.lineTo(c.x, c.y);
            }
            path.close();
        }
        canvas->drawPath(path, fillPaint(region.key, false));
    }
}

// --- trade flows ---

void WorldMapWindow::drawTradeFlows(SkCanvas* canvas) {
    if (!m_tradeFlowsOn || m_data.tradeFlows.empty())
        return;
    double largest = 1;
    for (const TradeFlow& f : m_data.tradeFlows)
        largest = std::max(largest, f.exportsUsd);
    const float w = float(m_view.viewWidth);
    for (const TradeFlow& f : m_data.tradeFlows) {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        const bool a = project(f.fromLon, f.fromLat, x1, y1);
        const bool b = project(f.toLon, f.toLat, x2, y2);
        if (m_view.globeMode ? !(a && b) : std::fabs(x2 - x1) > 0.7f * w)
            continue;
        const double c = std::clamp(f.exportsUsd / largest, 0.0, 1.0);
        if (c < 0.05)
            continue;
        const float L = std::hypot(x2 - x1, y2 - y1);
        const float nx = L > 1 ? -(y2 - y1) / L : 0, ny = L > 1 ? (x2 - x1) / L : 0;
        SkPath arc;
        arc.moveTo(x1, y1);
        arc.quadTo((x1 + x2) / 2 + nx * 0.18f * L, (y1 + y2) / 2 + ny * 0.18f * L, x2, y2);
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
        if (!b.hasData || !project(b.lon, b.lat, x, y) || x < -30 || x > w + 30 || y < 26 || y > h + 10)
            continue;
        const QString text = QStringLiteral("%1 %2%3%")
                                 .arg(b.root, b.netRatio >= 0 ? QStringLiteral("+") : QString())
                                 .arg(int(std::trunc(b.netRatio * 100)));
        const float tw = textWidth(text, 9.5f);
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
        const uint32_t color =
            withAlpha(quote->changePct >= 0 ? kLong : kShort,
                      200 + unsigned(std::floor(std::min(std::fabs(quote->changePct) / 0.02, 1.0) * 55)));
        canvas->drawCircle(x, y, 2.4f, fillPaint(color));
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
    const double a = 0.5 + 0.5 * std::sin(0.13 * m_animPhase);
    const SkPaint ring = strokePaint((unsigned(64 + std::floor(a * 112)) << 24) | 0xFF6B35, 1.2f);
    const SkPaint dot = fillPaint(rgba(kAccent));
    const float w = float(m_view.viewWidth), h = float(m_view.viewHeight);
    for (auto it = m_data.eventSeverity.constBegin(); it != m_data.eventSeverity.constEnd(); ++it) {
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
    for (size_t i = 0; i < m_countries.size() && i < m_labelPoints.size(); ++i) {
        const Country& c = m_countries[i];
        const std::optional<QPointF>& at = m_labelPoints[i];
        float x = 0, y = 0;
        if (c.name.isEmpty() || !at || !project(at->x(), at->y(), x, y) || x < 4 || x > w - 4 || y < 32 ||
            y > h - 4)
            continue;
        const QString name = trCountry(c.name);
        const float tw = textWidth(name, 10);
        const float l = x - tw / 2;
        const SkRect r = SkRect::MakeLTRB(l - 2, y - 9, l + tw + 2, y + 4);
        if (std::any_of(placed.begin(), placed.end(), [&r](const SkRect& p) { return rectsIntersect(r, p); }))
            continue;
        placed.push_back(r);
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
    if (r - 148 < 90)
        return;
    const float t = m_timeMachineOn ? h - 52 : h - 22;
    canvas->drawRect(SkRect::MakeLTRB(148, t, r, t + 20), fillPaint(withAlpha(kBgCard, 0xF2)));
    canvas->drawLine(148, t + 0.5f, r, t + 0.5f, strokePaint(rgba(kBorderStrong), 0, false));
    const float base = t + 14;
    // An Arabic desk reads the ribbon from its right end, each price and change after its symbol.
    const CardSide side{canvas, 148, r};
    if (!m_data.indicesLoaded) {
        side.leading(tr_(QStringLiteral("WORLD MARKETS \u2014 no feed")), 158, base, 9, rgba(kTextMuted));
        return;
    }
    static const char* const kSyms[] = {"SPX", "NDX", "DAX", "N225", "US10Y", "DXY", "GOLD", "WTI", "BTC", "VIX"};
    float x = 158;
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
        const QString price = numtext::number(quote->last, 'f', quote->last >= 1000 ? 0 : quote->last >= 1 ? 2 : 4);
        const QString change = signedPercent(quote->changePct, 2);
        const float w1 = textWidth(symbol + QLatin1Char(' '), 9), w2 = textWidth(price + QLatin1Char(' '), 9.5f),
                    w3 = textWidth(change, 9);
        const float e = x + w1 + w2 + w3 + 18;
        if (r - 4 < e)
            break;
        side.leading(symbol, x, base, 9, rgba(kTextMuted));
        side.leading(price, x + w1, base, 9.5f, rgba(kTextPrimary));
        side.leading(change, x + w1 + w2, base, 9, quote->changePct >= 0 ? rgba(kLong) : rgba(kShort));
        canvas->drawLine(side.x(e - 9), t + 4, side.x(e - 9), t + 16,
                         strokePaint(withAlpha(kBorderStrong, 0x80), 0, false));
        x = e;
    }
}

} // namespace quorvane
