// The study drawings anchored to the viewport: swing structure, support and resistance zones,
// session levels, the static overlay's row per chart-drawn study type, and the overlay studies'
// lines, bands and dots recorded with the chart layer.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3FrameCaches.h"

#include "chart/ChartCornerBox.h"

#include "chart/ChartDashes.h"
#include "chart/ChartPolyline.h"
#include "chart/ChartTrendPanel.h"
#include "core/Translation.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkPathEffect.h"
#include "render/canvas/skia_text.h"
#include "studies/ChartDrawnStudies.h"
#include "studies/SessionLevelsStudy.h"
#include "studies/SrZonesStudy.h"
#include "studies/Study.h"
#include "studies/StudyManager.h"
#include "studies/SwingStructureStudy.h"
#include "studies/TrendArchitectStudy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace quorvane {
namespace {

SkColor strAlpha(uint32_t argb, unsigned a) { return SkColorSetA(argb, a); }

float strSnap(float v) { return std::round(v) + 0.5f; }

void strText(SkCanvas* canvas, const char* text, float x, float y, float size, SkColor color) {
    SkPaint ink(color);
    ink.setAntiAlias(true);
    drawCachedText(canvas, text, x, y, SkFont(monoTypeface(), size), ink);
}

float strWidth(const char* text, float size) {
    return measureAscii(SkFont(monoTypeface(), size), text, std::strlen(text));
}

constexpr const char* kClsLab[7] = {"", "HH", "HL", "LH", "LL", "EQH", "EQL"};

// Which of the study's zones are drawn (in its order, at most max_zones, zones outside the
// shown prices not counted), with their band's pixel rows.
struct StrZoneRow {
    const studies::SrZone* zone;
    float top, bottom;
};

std::vector<StrZoneRow> strZoneRows(const studies::SrZonesStudy& study, const CoordinateMapper& m, double lo,
                                    double hi) {
    std::vector<StrZoneRow> rows;
    const int n = study.maxZones();
    if (study.zones.empty() || n < 1)
        return rows;
    for (const studies::SrZone& z : study.zones) {
        if (int(rows.size()) >= n)
            break;
        if (z.hi < lo || z.lo > hi)
            continue;
        const float a = m.priceToY(z.hi), b = m.priceToY(z.lo);
        float top = std::min(a, b), bottom = std::max(a, b);
        if (bottom - top < 3) {
            const float mid = (top + bottom) / 2;
            top = mid - 1.5f;
            bottom = mid + 1.5f;
        }
        rows.push_back({&z, top, bottom});
    }
    return rows;
}

} // namespace

void ChartCanvasV3::drawSwingStructure(SkCanvas* canvas, const CoordinateMapper& m,
                                       const studies::SwingStructureStudy& study) const {
    if (!rows() || m_visibleCount == 0)
        return;
    const uint64_t first = m_visibleFirst, end = m_visibleFirst + m_visibleCount;
    const float T = m_plotTop, B = m_plotTop + m_plotHeight;
    canvas->save();
    canvas->clipRect(SkRect::MakeXYWH(m_plotLeft, T, m_plotWidth, m_plotHeight));
    const float h = std::clamp(0.45f * m_effectiveBarWidth, 2.5f, 4.5f);
    SkPath highs, lows;
    bool anyHigh = false, anyLow = false;
    for (const studies::SwingPivot& p : study.pivots) {
        if (p.index < first || p.index >= end)
            continue;
        const float x = m.xForRow(double(p.index)), y = m.priceToY(p.price);
        if (p.isHigh) {
            highs.moveTo(x, y - 3).lineTo(x - h, y - 3 - h).lineTo(x + h, y - 3 - h).close();
            anyHigh = true;
        } else {
            lows.moveTo(x, y + 3).lineTo(x - h, y + 3 + h).lineTo(x + h, y + 3 + h).close();
            anyLow = true;
        }
    }
    SkPaint fill(strAlpha(m_theme.down, 200));
    fill.setAntiAlias(true);
    if (anyHigh)
        canvas->drawPath(highs, fill);
    fill.setColor(strAlpha(m_theme.up, 200));
    if (anyLow)
        canvas->drawPath(lows, fill);
    float lastHighX = -1e9f, lastLowX = -1e9f;
    for (const studies::SwingPivot& p : study.pivots) {
        if (p.cls < 1 || p.cls > 6 || p.index < first || p.index >= end)
            continue;
        const float x = m.xForRow(double(p.index)), y = m.priceToY(p.price);
        float& last = p.isHigh ? lastHighX : lastLowX;
        if (x - last < 22)
            continue;
        last = x;
        const char* label = kClsLab[p.cls];
        strText(canvas, label, x - strWidth(label, 9) / 2, p.isHigh ? y - 3 - 2 * h - 4 : y + 3 + 2 * h + 10, 9,
                strAlpha(m_theme.fgMuted, 192));
    }
    for (const studies::BosMark& b : study.breaks) {
        if (b.barIndex < first || b.pivotIndex >= end)
            continue;
        const float y = strSnap(m.priceToY(b.price));
        if (y < T || y > B)
            continue;
        SkPaint line(strAlpha(b.bullish ? m_theme.up : m_theme.down, 168));
        line.setStyle(SkPaint::kStroke_Style);
        line.setStrokeWidth(1);
        const float x1 = m.xForRow(double(std::max(b.pivotIndex, first)));
        const float x2 = m.xForRow(double(std::min(b.barIndex, end - 1)));
        canvas->drawLine(x1, y, x2, y, line);
        if (b.barIndex < end)
            strText(canvas, "BOS", x2 + 4, b.bullish ? y - 2.5f : y + 8, 8.5f,
                    strAlpha(b.bullish ? m_theme.up : m_theme.down, 216));
    }
    canvas->restore();
}

void ChartCanvasV3::drawSrZoneBands(SkCanvas* canvas, const CoordinateMapper& m,
                                    const studies::SrZonesStudy& study) const {
    if (!rows() || m_visibleCount == 0)
        return;
    const float L = m_plotLeft, R = m_plotLeft + m_plotWidth, T = m_plotTop, B = m_plotTop + m_plotHeight;
    SkPaint fill(strAlpha(m_theme.zoneNeutral, 22));
    SkPaint edge(strAlpha(m_theme.zoneNeutral, 64));
    edge.setStyle(SkPaint::kStroke_Style);
    edge.setStrokeWidth(1);
    for (const StrZoneRow& row : strZoneRows(study, m, m_shownPriceLo, m_shownPriceHi)) {
        const float top = std::max(row.top, T), bottom = std::min(row.bottom, B);
        if (!(bottom > top))
            continue;
        if (!m_recordingLeanLayer)
            canvas->drawRect(SkRect::MakeLTRB(L, top, R, bottom), fill);
        if (row.top >= T)
            canvas->drawLine(L, strSnap(row.top), R, strSnap(row.top), edge);
        if (row.bottom <= B)
            canvas->drawLine(L, strSnap(row.bottom), R, strSnap(row.bottom), edge);
    }
}

void ChartCanvasV3::drawSrZones(SkCanvas* canvas, const CoordinateMapper& m, const studies::SrZonesStudy& study) const {
    if (!rows() || m_visibleCount == 0)
        return;
    const float r = m_plotLeft + m_plotWidth, T = m_plotTop, B = m_plotTop + m_plotHeight;
    SkPaint box(strAlpha(m_theme.bgPanel, 216));
    box.setAntiAlias(true);
    char buf[16];
    for (const StrZoneRow& row : strZoneRows(study, m, m_shownPriceLo, m_shownPriceHi)) {
        if (row.bottom < T || row.top > B)
            continue;
        std::snprintf(buf, sizeof buf, "%dx", row.zone->touches);
        const float w = strWidth(buf, 8.5f);
        const float base = std::clamp((row.top + row.bottom) / 2 + 3, T + 11, B - 3);
        canvas->drawRect(SkRect::MakeLTRB(r - w - 14, base - 9.5f, r - 4, base + 3.5f), box);
        strText(canvas, buf, r - w - 9, base, 8.5f, strAlpha(m_theme.zoneNeutral, 230));
    }
}

void ChartCanvasV3::drawSessionLevels(SkCanvas* canvas, const CoordinateMapper& m,
                                      const studies::SessionLevelsStudy& st) const {
    if (!rows() || m_visibleCount == 0)
        return;
    struct Named {
        bool shown;
        double price;
        QByteArray label;
        const sk_sp<SkPathEffect>* dash;
        uint32_t color;
    };
    const float L = m_plotLeft, W = m_plotWidth, T = m_plotTop, B = m_plotTop + m_plotHeight;
    const auto lineY = [&](double price, float& y) {
        if (!(price > m_shownPriceLo && price < m_shownPriceHi))
            return false;
        y = strSnap(m.priceToY(price));
        return y >= T && y <= B;
    };
    const auto line = [&](float y, const Named& n) {
        SkPaint p(n.color);
        p.setStyle(SkPaint::kStroke_Style);
        p.setStrokeWidth(1);
        p.setPathEffect(*n.dash);
        canvas->drawLine(L, y, L + W, y, p);
    };
    const sk_sp<SkPathEffect>* longDash = &dashFx84();
    const sk_sp<SkPathEffect>* shortDash = &dashFx24();
    const sk_sp<SkPathEffect>* dashDot = &dashFxDashDot();
    const sk_sp<SkPathEffect>* dotted = &dashFx13();
    if (st.wantPriorDay()) {
        const Named prior[4] = {
            {st.hasPriorDay, st.priorHigh, "PDH", longDash, strAlpha(m_theme.fgMuted, 0xA8)},
            {st.hasPriorDay, st.priorLow, "PDL", shortDash, strAlpha(m_theme.fgMuted, 0xA8)},
            {st.hasPriorDay, st.priorClose, "PDC", dashDot, strAlpha(m_theme.fgMuted, 0x88)},
            {st.hasDayOpen, st.dayOpen, "O", dotted, strAlpha(m_theme.accent, 0xA8)},
        };
        for (const Named& n : prior) {
            float y = 0;
            if (!n.shown || !lineY(n.price, y))
                continue;
            line(y, n);
            strText(canvas, n.label.constData(), L + W - strWidth(n.label.constData(), 8.5f) - 4, y - 2.5f, 8.5f,
                    n.color);
        }
    }
    std::vector<Named> list;
    list.reserve(size_t(m_periodLevels.size()) + 12);
    const auto group = [&](bool want, bool has, std::initializer_list<std::pair<const char*, double>> entries,
                           const sk_sp<SkPathEffect>* dash, uint32_t color) {
        if (!want || !has)
            return;
        for (const auto& e : entries)
            list.push_back({true, e.second, tr_(e.first).toUtf8(), dash, color});
    };
    group(st.wantOvernight(), st.hasOvernight,
          {{QT_TR_NOOP("Overnight High"), st.overnightHigh}, {QT_TR_NOOP("Overnight Low"), st.overnightLow}}, shortDash,
          strAlpha(m_theme.fgMuted, 0x9C));
    group(st.wantIb(), st.hasIb, {{QT_TR_NOOP("IB High"), st.ibHigh}, {QT_TR_NOOP("IB Low"), st.ibLow}}, longDash,
          strAlpha(m_theme.fgSecondary, 0xA6));
    group(st.wantLondon(), st.hasLondon,
          {{QT_TR_NOOP("London High"), st.londonHigh},
           {QT_TR_NOOP("London Mid"), (st.londonHigh + st.londonLow) / 2},
           {QT_TR_NOOP("London Open"), st.londonOpen},
           {QT_TR_NOOP("London Low"), st.londonLow}},
          dotted, strAlpha(m_theme.fgSecondary, 0x96));
    group(st.wantAsian(), st.hasAsian,
          {{QT_TR_NOOP("Asian High"), st.asianHigh},
           {QT_TR_NOOP("Asian Mid"), (st.asianHigh + st.asianLow) / 2},
           {QT_TR_NOOP("Asian Low"), st.asianLow}},
          dotted, strAlpha(m_theme.fgMuted, 0x8C));
    group(st.wantMidnight(), st.hasMidnight, {{QT_TR_NOOP("MidNight"), st.midnightOpen}}, dashDot,
          strAlpha(m_theme.fgDimmed, 0xA0));
    for (const ChartPeriodLevel& p : m_periodLevels) {
        const uint32_t color = p.kind == 0   ? strAlpha(m_theme.zoneNeutral, 0xB4)
                               : p.kind == 1 ? strAlpha(m_theme.fgSecondary, 0x7E)
                                             : strAlpha(m_theme.accent, 0x92);
        list.push_back({true, p.price, p.label, shortDash, color});
    }
    std::vector<float> placed;
    placed.reserve(list.size());
    const float labelX = L + 0.58f * W;
    for (const Named& n : list) {
        float y = 0;
        if (!lineY(n.price, y))
            continue;
        line(y, n);
        float base = y - 2.5f;
        for (int moves = 0; moves < 16;) {
            const bool clash =
                std::any_of(placed.begin(), placed.end(), [&](float other) { return std::abs(other - base) < 10; });
            if (!clash)
                break;
            base += 10;
            ++moves;
        }
        placed.push_back(base);
        strText(canvas, n.label.constData(), labelX, base, 8.5f, n.color);
    }
}

bool ChartCanvasV3::hasExpensiveFills() const {
    if (!m_studyManager)
        return false;
    for (const studies::StudyInstance& inst : m_studyManager->instances)
        if (inst.visible && inst.study && std::strcmp(inst.study->typeId(), "srzones") == 0)
            return true;
    return false;
}

namespace {

// One row per chart-drawn study type of the static overlay.
enum class StrPass { Greeks, Payoff, DeltaCone, VegaCone, VolCone, AlgoCone, Sigma, Rr, Swings, SrZones, Sessions };

struct StrOverlayRow {
    const char* type;
    StrPass pass;
    bool skippedWhileDragging;
};

constexpr StrOverlayRow kStrOverlayRows[] = {
    {"greeks", StrPass::Greeks, true},       {"payoff", StrPass::Payoff, false},
    {"deltacone", StrPass::DeltaCone, true}, {"vegacone", StrPass::VegaCone, true},
    {"cone", StrPass::VolCone, true},        {"algocone", StrPass::AlgoCone, true},
    {"sigma", StrPass::Sigma, false},        {"rr", StrPass::Rr, false},
    {"swings", StrPass::Swings, false},      {"srzones", StrPass::SrZones, false},
    {"sessions", StrPass::Sessions, false},
};

} // namespace

bool ChartCanvasV3::hasViewportAnchoredChromeStudy(bool overPlotOnly) const {
    if (!m_studyManager)
        return false;
    for (const studies::StudyInstance& inst : m_studyManager->instances) {
        if (!inst.visible || !inst.study)
            continue;
        const char* t = inst.study->typeId();
        if (!overPlotOnly && std::strcmp(t, "trendarchitect") == 0)
            return true;
        for (const StrOverlayRow& row : kStrOverlayRows)
            if (std::strcmp(t, row.type) == 0)
                return true;
    }
    return false;
}

void ChartCanvasV3::drawStudyOverlays(SkCanvas* canvas) {
    if (!m_studyManager)
        return;
    const bool dragging = m_panActive || m_priceAxisDragActive;
    m_trendPanelRect = QRectF();
    m_boxTitle[int(FoldingBox::TrendTable)] = QRectF();
    const CoordinateMapper m = mapperFor(m_viewport, m_shownPriceLo, m_shownPriceHi);
    for (const studies::StudyInstance& inst : m_studyManager->instances) {
        if (!inst.visible || !inst.study)
            continue;
        const studies::Study& st = *inst.study;
        const StrOverlayRow* row = nullptr;
        for (const StrOverlayRow& r : kStrOverlayRows)
            if (std::strcmp(r.type, st.typeId()) == 0)
                row = &r;
        if (std::strcmp(st.typeId(), "trendarchitect") == 0) {
            const auto* trend = dynamic_cast<const studies::TrendArchitectStudy*>(&st);
            if (trend && trendArchitectActive()) {
                // Its corner of the plot at most, so the candles stay the chart's; narrower where
                // the session statistics box (placed earlier in the frame) reaches into that
                // corner, so the two never overlap.
                float share = kChartCornerShare;
                if (const float* stats = sessionStatsBox(); stats[2] > stats[0] && m_plotWidth > 0) {
                    const float room = stats[0] - kChartBoxGap - (m_plotLeft + kChartBoxGap);
                    share = std::clamp(room / m_plotWidth, 0.0f, share);
                }
                const SkRect r = drawTrendArchitectPanel(canvas, m_theme, monoTypeface(), m_plotLeft, m_plotTop,
                                                         m_plotWidth, m_plotHeight, trend->panel, share,
                                                         isBoxFolded(FoldingBox::TrendTable));
                if (r.fRight > r.fLeft) {
                    m_trendPanelRect = QRectF(r.fLeft, r.fTop, r.fRight - r.fLeft, r.fBottom - r.fTop);
                    m_boxTitle[int(FoldingBox::TrendTable)] = QRectF(
                        m_trendPanelRect.topLeft(), QSizeF(m_trendPanelRect.width(), std::min(r.height(), 24.0f)));
                }
            }
            continue;
        }
        if (!row || (dragging && row->skippedWhileDragging))
            continue;
        const auto kind = PayoffKind(studies::chartStructureKind(st));
        switch (row->pass) {
        case StrPass::Greeks:
            drawGreeksOverlay(canvas, m, st.input("delta").boolValue, st.input("vega").boolValue);
            break;
        case StrPass::Payoff:
            drawPayoffOverlay(canvas, m, kind);
            break;
        case StrPass::DeltaCone:
            drawDeltaCone(canvas, m, kind);
            break;
        case StrPass::VegaCone:
            drawVegaCone(canvas, m, kind);
            break;
        case StrPass::VolCone:
            drawVolCone(canvas, m);
            break;
        case StrPass::AlgoCone:
            drawAlgoCone(canvas, m, studies::chartForecastModel(st));
            break;
        case StrPass::Sigma:
            drawSigmaBands(canvas, m);
            break;
        case StrPass::Rr:
            drawRrOverlay(canvas, m, st.input("dir").intValue == 0, st.input("ratio").realValue);
            break;
        case StrPass::Swings:
            if (auto* s = dynamic_cast<const studies::SwingStructureStudy*>(&st))
                drawSwingStructure(canvas, m, *s);
            break;
        case StrPass::SrZones:
            if (auto* s = dynamic_cast<const studies::SrZonesStudy*>(&st))
                drawSrZones(canvas, m, *s);
            break;
        case StrPass::Sessions:
            if (auto* s = dynamic_cast<const studies::SessionLevelsStudy*>(&st))
                drawSessionLevels(canvas, m, *s);
            break;
        }
    }
}

void ChartCanvasV3::recordStudyBands(SkCanvas* canvas, const CoordinateMapper& m) const {
    for (const studies::StudyInstance& inst : m_studyManager->instances)
        if (inst.visible && inst.study && std::strcmp(inst.study->typeId(), "srzones") == 0)
            if (auto* s = dynamic_cast<const studies::SrZonesStudy*>(inst.study.get()))
                drawSrZoneBands(canvas, m, *s);
}

void ChartCanvasV3::recordConeFills(SkCanvas* canvas, const CoordinateMapper& m) {
    for (const studies::StudyInstance& inst : m_studyManager->instances) {
        if (!inst.visible || !inst.study)
            continue;
        if (std::strcmp(inst.study->typeId(), "cone") == 0)
            drawVolConeFill(canvas, m);
        else if (std::strcmp(inst.study->typeId(), "algocone") == 0)
            drawAlgoConeFill(canvas, m, studies::chartForecastModel(*inst.study));
    }
}

// Lines, bands and dots of the price-pane studies, recorded with the chart layer.
void ChartCanvasV3::renderOverlayStudies(SkCanvas* canvas) const {
    if (!m_studyManager || m_visibleCount == 0)
        return;
    const std::vector<const studies::StudyInstance*> list = m_studyManager->overlays();
    if (list.empty())
        return;
    // The forming bar's stretch is drawn with the forming candle (FormingStudySegments): the
    // layer stops at the last closed bar, so live values never wait for it.
    const uint64_t first = m_visibleFirst, count = m_visibleCount;
    const uint64_t end = std::min<uint64_t>(first + count, rowCount() > 0 ? rowCount() - 1 : 0);
    if (end <= first)
        return;
    const float spacing = m_effectiveBarWidth;
    const float top = m_plotTop, height = m_plotHeight;
    const double hi = m_frameCaches->layerPriceHi, lo = m_frameCaches->layerPriceLo;
    const bool logMode = m_priceScaleMode == PriceScaleMode::Logarithmic && float(hi) > float(lo) && float(lo) > 0;
    const double lnHi = std::log(std::max(hi, 1e-12));
    const double lnSpan = std::max(lnHi - std::log(std::max(lo, 1e-12)), 1e-12);
    const float linSpan = std::max(float(hi) - float(lo), 1e-9f);
    const float mirror = 2 * top + height;
    const auto X = [&](uint64_t i) { return m_plotLeft + (float(i - first) + 0.5f) * spacing; };
    const auto Y = [&](double v) {
        const float f =
            logMode ? float((lnHi - std::log(std::max(v, 1e-12))) / lnSpan) : (float(hi) - float(v)) / linSpan;
        const float y = top + f * height;
        return m_priceScaleInverted ? mirror - y : y;
    };
    const uint64_t stride = std::max<uint64_t>(1, count / std::max<uint64_t>(1, uint64_t(m_plotWidth)));
    for (const studies::StudyInstance* inst : list)
        for (const studies::Subgraph& g : inst->output.subgraphs) {
            if (g.values.size() < end)
                continue;
            const bool band = g.style == studies::SubgraphStyle::Band && g.values2.size() == g.values.size();
            if (g.style == studies::SubgraphStyle::Dots) {
                SkPaint dot(SkColorSetA(g.color, std::clamp<unsigned>(SkColorGetA(g.color), 32, 200)));
                dot.setAntiAlias(true);
                for (uint64_t i = first; i < end; ++i)
                    if (std::isfinite(g.values[i]))
                        canvas->drawCircle(X(i), Y(g.values[i]), std::max(g.width, 1.5f), dot);
                continue;
            }
            const auto finite = [&](uint64_t i) {
                return std::isfinite(g.values[i]) && (!band || std::isfinite(g.values2[i]));
            };
            const unsigned a = SkColorGetA(g.color);
            SkPaint stroke(SkColorSetA(g.color, band ? std::max(a, 32u) : std::clamp(a, 32u, 200u)));
            stroke.setStyle(SkPaint::kStroke_Style);
            stroke.setStrokeWidth(std::max(g.width, 1.0f));
            stroke.setAntiAlias(true);
            SkPaint fill(SkColorSetA(g.color, std::max(a, 32u) / 4));
            fill.setAntiAlias(true);
            for (uint64_t i = first; i < end;) {
                if (!finite(i)) {
                    ++i;
                    continue;
                }
                uint64_t j = i;
                while (j + 1 < end && finite(j + 1))
                    ++j;
                if (j > i) {
                    std::vector<uint64_t> pts;
                    for (uint64_t k = i; k < j; k = std::min(k + stride, j))
                        pts.push_back(k);
                    pts.push_back(j);
                    std::vector<SkPoint> upper;
                    upper.reserve(pts.size() * 2);
                    for (size_t p = 0; p < pts.size(); ++p) {
                        const float x = X(pts[p]), y = Y(g.values[pts[p]]);
                        if (p > 0 && g.style == studies::SubgraphStyle::Step)
                            upper.push_back({x, Y(g.values[pts[p - 1]])});
                        upper.push_back({x, y});
                    }
                    if (band) {
                        std::vector<SkPoint> lower;
                        for (uint64_t k = j;; k = (k > i + stride ? k - stride : i)) {
                            lower.push_back({X(k), Y(g.values2[k])});
                            if (k == i)
                                break;
                        }
                        if (!m_recordingLeanLayer) {
                            SkPath area;
                            area.moveTo(upper[0]);
                            for (size_t p = 1; p < upper.size(); ++p)
                                area.lineTo(upper[p]);
                            for (const SkPoint& q : lower)
                                area.lineTo(q);
                            area.close();
                            canvas->drawPath(area, fill);
                        }
                        strokePolyline(canvas, upper.data(), upper.size(), stroke);
                        strokePolyline(canvas, lower.data(), lower.size(), stroke);
                    } else {
                        strokePolyline(canvas, upper.data(), upper.size(), stroke);
                    }
                }
                i = j + 1;
            }
        }
}

} // namespace quorvane
