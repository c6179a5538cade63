// The study sub-panes under the price pane and the legend rows at the crosshair. Both run on
// every frame, so each keeps what it drew as a picture and, on a CPU canvas, as a raster image
// at the device scale; a frame whose key is unchanged costs one image draw. While the chart is
// dragged or animated they draw directly, because the key would change on every frame.
#include "chart/ChartCanvasV3.h"

#include "chart/ChartDashes.h"
#include "chart/ChartPolyline.h"
#include "chart/ChartStudyButtons.h"
#include "chart/StudyLabelText.h"
#include "chart/StudyListFormat.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkMatrix.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkPathEffect.h"
#include "render/canvas/SkPicture.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/skia_text.h"
#include "studies/Study.h"
#include "studies/StudyManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace quorvane {
namespace {

constexpr uint64_t kPanePrime = 0x100000001b3ull;

std::atomic<bool>& paneFailSurfaces() {
    static std::atomic<bool> fail{false};
    return fail;
}

uint64_t paneMix(uint64_t h, uint64_t v) { return (h ^ v) * kPanePrime; }

uint64_t paneRound(double v) { return uint64_t(int64_t(std::llround(v))); }

SkColor paneAlpha(uint32_t argb, unsigned a) { return SkColorSetA(argb, a); }

// The values of each subgraph at bar f, joined by blanks while the text stays within 62
// characters; a value that does not fit is dropped and a later, shorter one may still fit.
std::string paneValues(const studies::StudyOutput& out, uint64_t f, const char* format) {
    std::string text;
    for (const studies::Subgraph& g : out.subgraphs) {
        char buf[48];
        if (f < g.values.size() && std::isfinite(g.values[f]))
            std::snprintf(buf, sizeof buf, format, g.values[f]);
        else
            std::snprintf(buf, sizeof buf, "--");
        const size_t len = std::strlen(buf);
        if (text.size() + len > 62)
            continue;
        if (!text.empty())
            text += ' ';
        text += buf;
    }
    return text;
}

// A legend row: the label in the current language and the values under the crosshair, cut to
// what the row holds without splitting a character.
std::string studyLegendText(const std::string& label, const std::string& values) {
    std::string text = shownStudyLabel(label).toStdString() + "  " + values;
    if (text.size() > 95) {
        size_t n = 95;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
        text.resize(n);
    }
    return text;
}

void paneChevron(SkCanvas* canvas, SkColor color, bool up, float x, float y) {
    SkPaint p(color);
    p.setStyle(SkPaint::kStroke_Style);
    p.setStrokeWidth(1.3f);
    p.setAntiAlias(true);
    SkPath path;
    const float s = up ? 1 : -1;
    path.moveTo(x - 3.5f, y + 1.6f * s).lineTo(x, y - 1.9f * s).lineTo(x + 3.5f, y + 1.6f * s);
    canvas->drawPath(path, p);
}

} // namespace

void ChartCanvasV3::setFailSurfacesForTest(bool fail) { paneFailSurfaces() = fail; }

bool chartStudyButtonPress(ChartCanvasV3& chart, const QPoint& at) {
    const float x = float(at.x()), y = float(at.y());
    // A box's title row over the plot folds the box to it and back.
    for (const ChartCanvasV3::FoldingBox box :
         {ChartCanvasV3::FoldingBox::TrendTable, ChartCanvasV3::FoldingBox::SessionStats}) {
        if (const QRectF title = chart.boxTitleRect(box); !title.isEmpty() && title.contains(QPointF(x, y))) {
            chart.setBoxFolded(box, !chart.isBoxFolded(box));
            return true;
        }
    }
    const auto in = [x](float l, float r) { return l <= x && x <= r; };
    for (const ChartCanvasV3::LegendHit& h : chart.legendHits()) {
        if (y < h.top || y > h.bottom)
            continue;
        if (in(h.gearL, h.gearR)) {
            emit chart.studyConfigRequested(h.id, chart.mapToGlobal(at));
            return true;
        }
        if (in(h.eyeL, h.eyeR)) {
            const studies::StudyInstance* inst = chart.studyManager() ? chart.studyManager()->find(h.id) : nullptr;
            chart.setStudyVisible(h.id, !(inst && inst->visible));
            return true;
        }
        if (in(h.closeL, h.closeR)) {
            chart.removeStudy(h.id);
            return true;
        }
    }
    for (const ChartCanvasV3::PaneCtrlHit& h : chart.paneCtrlHits()) {
        if (y < h.top || y > h.bottom)
            continue;
        if (in(h.upL, h.upR)) {
            chart.moveSubpane(h.id, -1);
            return true;
        }
        if (in(h.downL, h.downR)) {
            chart.moveSubpane(h.id, +1);
            return true;
        }
    }
    return false;
}

// The shared cache step of the two passes: draw straight while interacting, reuse on a key hit,
// otherwise record, rasterise at the canvas's device scale and draw.
bool ChartCanvasV3::drawCachedLayer(SkCanvas* canvas, ImageCache& cache, QImage& pixels, uint64_t key,
                                    const std::function<void(SkCanvas*, std::vector<SkRect>&)>& paint) {
    if (m_panActive || m_kineticActive || m_zoomAnimActive) {
        std::vector<SkRect> regions;
        paint(canvas, regions);
        cache.key = ~0ull;
        return false;
    }
    // The image is made at the canvas's device scale; an export at another scale records anew.
    const float ratio = canvas->getTotalMatrix().getScaleX();
    key = paneMix(key, paneRound(ratio * 1000));
    // The image covers only the bounding box of what was drawn, and only the regions the drawing
    // covers are copied, in bands of at most 80 device rows: clearing and copying a whole frame,
    // or a blend of more spans (which Qt hands to its worker pool), costs more than the pixels.
    const auto blit = [&] {
        if (!cache.image) {
            canvas->drawPicture(cache.picture);
            return;
        }
        canvas->save();
        canvas->resetMatrix();
        const float ox = float(cache.origin.x()), oy = float(cache.origin.y());
        const float iw = float(cache.image->width()), ih = float(cache.image->height());
        for (const SkRect& r : cache.regions) {
            const float l = std::max(ox, std::floor(r.fLeft * ratio)), t = std::max(oy, std::floor(r.fTop * ratio));
            const float rr = std::min(ox + iw, std::ceil(r.fRight * ratio));
            const float b = std::min(oy + ih, std::ceil(r.fBottom * ratio));
            for (float y = t; y < b; y += 80) {
                const SkRect dst = SkRect::MakeLTRB(l, y, rr, std::min(b, y + 80));
                if (!dst.isEmpty())
                    canvas->drawImageRect(cache.image.get(), dst.makeOffset(-ox, -oy), dst, SkSamplingOptions(),
                                          nullptr, SkCanvas::kStrict_SrcRectConstraint);
            }
        }
        canvas->restore();
    };
    if (key == cache.key && cache.picture) {
        blit();
        return true;
    }
    const float W = float(std::max(width(), 1)), H = float(std::max(height(), 1));
    SkPictureRecorder recorder;
    cache.regions.clear();
    paint(recorder.beginRecording(SkRect::MakeWH(W, H)), cache.regions);
    cache.picture = recorder.finishRecordingAsPicture();
    cache.key = key;
    cache.image.reset();
    SkRect box = SkRect::MakeEmpty();
    for (const SkRect& r : cache.regions)
        box = box.isEmpty() ? r
                            : SkRect::MakeLTRB(std::min(box.fLeft, r.fLeft), std::min(box.fTop, r.fTop),
                                               std::max(box.fRight, r.fRight), std::max(box.fBottom, r.fBottom));
    const int ox = std::max(0, int(std::floor(box.fLeft * ratio))), oy = std::max(0, int(std::floor(box.fTop * ratio)));
    const int ex = std::min(int(std::lround(ratio * W)), int(std::ceil(box.fRight * ratio)));
    const int ey = std::min(int(std::lround(ratio * H)), int(std::ceil(box.fBottom * ratio)));
    if (ex > ox && ey > oy && !paneFailSurfaces()) {
        // A fresh buffer per recording, handed to the image as it is: no clear of the old one
        // and no copy of the new one.
        QImage buffer(ex - ox, ey - oy, QImage::Format_ARGB32_Premultiplied);
        buffer.fill(Qt::transparent);
        sk_sp<SkSurface> surface =
            buffer.isNull() ? nullptr
                            : SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(buffer.width(), buffer.height()),
                                                     buffer.bits(), size_t(buffer.bytesPerLine()));
        if (surface) {
            SkCanvas* c = surface->getCanvas();
            c->translate(float(-ox), float(-oy));
            c->scale(ratio, ratio);
            c->drawPicture(cache.picture);
            surface->endPainting();
            surface.reset();
            cache.origin = QPoint(ox, oy);
            pixels = buffer;
            cache.image = SkImage::adopt(std::move(buffer));
        }
    }
    blit();
    return false;
}

void ChartCanvasV3::renderSubpaneStudies(SkCanvas* canvas) {
    if (!m_studyManager || m_studyPanes.empty() || m_visibleCount == 0)
        return;
    uint64_t g = 0xc5d1e5;
    const CoordinateMapper m = mapperFor(m_viewport, m_shownPriceLo, m_shownPriceHi);
    g = paneMix(g, paneRound(100.0 * double(m.xForRow(double(m_visibleFirst)))));
    g = paneMix(g, m_visibleFirst);
    g = paneMix(g, m_visibleCount);
    g = paneMix(g, paneRound(100.0 * m_effectiveBarWidth));
    g = paneMix(g, uint64_t(width()));
    g = paneMix(g, uint64_t(height()));
    g = paneMix(g, m_themeSignature);
    uint64_t s =
        paneMix(14695981039346656037ull, (m_candleStyle == HeikinAshi || m_candleStyle == ClimaxBodies) ? 1 : 0);
    for (const studies::StudyInstance& inst : m_studyManager->instances)
        s = paneMix(paneMix(paneMix(paneMix(s, inst.id), inst.visible ? 1 : 0), uint64_t(int64_t(inst.pane))),
                    inst.inputsHash);
    uint64_t key = paneMix(g, s);
    key = paneMix(key, m_studyConfigGeneration);
    key = paneMix(paneMix(key, m_studyOutputsGeneration), m_studyBars.generation());
    for (const StudyPane& p : m_studyPanes)
        key = paneMix(paneMix(paneMix(key, p.studyId), paneRound(p.top)), paneRound(p.height));
    if (!drawCachedLayer(canvas, m_subpaneCache, m_subpanePixels, key,
                         [this](SkCanvas* c, std::vector<SkRect>& regions) { paintSubpanes(c, regions); }))
        ++m_subpaneMisses;
}

void ChartCanvasV3::paintSubpanes(SkCanvas* canvas, std::vector<SkRect>& regions) const {
    const SkFont font(monoTypeface(), 9);
    const uint64_t first = m_visibleFirst, end = m_visibleFirst + m_visibleCount;
    const double fpos = m_viewport.position();
    const double spacing = m_effectiveBarWidth;
    const float W = float(width());
    for (const StudyPane& pane : m_studyPanes) {
        const studies::StudyInstance* inst = m_studyManager->find(pane.studyId);
        if (!inst || !inst->study)
            continue;
        const float T = pane.top, H = pane.height;
        const studies::StudyOutput& out = inst->output;
        regions.push_back(SkRect::MakeLTRB(0, T - 3, W, T + H));
        // In bands: a fill of more spans goes to Qt's worker pool.
        for (float y = T; y < T + H; y += 64)
            canvas->drawRect(SkRect::MakeLTRB(0, y, W, std::min(T + H, y + 64)), SkPaint(m_theme.bg));
        SkPaint sep(m_theme.borderStrong);
        sep.setStyle(SkPaint::kStroke_Style);
        sep.setStrokeWidth(1);
        canvas->drawLine(m_plotLeft, T - 2, m_plotLeft + m_plotWidth, T - 2, sep);
        double lo = -1.2, hi = 1.2;
        int histograms = 0;
        for (const studies::Subgraph& sg : out.subgraphs)
            histograms += sg.style == studies::SubgraphStyle::Histogram;
        if (out.subgraphs.empty()) {
            if (out.fixedRange) {
                lo = out.rangeMin;
                hi = out.rangeMax;
            }
        } else if (out.fixedRange) {
            lo = out.rangeMin;
            hi = out.rangeMax;
        } else {
            double mn = std::numeric_limits<double>::max(), mx = -std::numeric_limits<double>::max();
            bool found = false, negativeHistogram = false;
            for (const studies::Subgraph& sg : out.subgraphs) {
                if (sg.values.size() < end)
                    continue;
                for (uint64_t i = first; i < end; ++i) {
                    const double v = sg.values[i];
                    if (!std::isfinite(v))
                        continue;
                    found = true;
                    mn = std::min(mn, v);
                    mx = std::max(mx, v);
                    negativeHistogram = negativeHistogram || (sg.style == studies::SubgraphStyle::Histogram && v < 0);
                }
            }
            if (!found) {
                mn = -1;
                mx = 1;
            }
            if (histograms == 0) {
                lo = mn - 0.1 * (mx - mn);
                hi = mx + 0.1 * (mx - mn);
            } else if (negativeHistogram) {
                const double a = std::max(std::abs(mn), std::abs(mx));
                lo = -1.2 * a;
                hi = 1.2 * a;
            } else {
                lo = 0;
                hi = 1.1 * mx;
                if (!(hi > 0))
                    hi = 1;
            }
        }
        const double r = std::max(hi - lo, 1e-9);
        const auto X = [&](uint64_t i) { return float(m_plotLeft + (double(i) - fpos + 0.5) * spacing); };
        const auto Y = [&](double v) { return T + float((hi - v) / r) * H; };
        SkPaint text(m_theme.fgDimmed);
        text.setAntiAlias(true);
        for (const studies::LevelLine& l : out.levels) {
            if (l.value < lo || l.value > hi)
                continue;
            SkPaint p(l.color);
            p.setStyle(SkPaint::kStroke_Style);
            p.setStrokeWidth(1);
            if (l.dashed)
                p.setPathEffect(dashFx33());
            const float y = Y(l.value);
            canvas->drawLine(m_plotLeft, y, m_plotLeft + m_plotWidth, y, p);
            if (!l.label.empty())
                drawCachedText(canvas, l.label.c_str(), W - 58, y + 3, font, text);
        }
        const float y0 = T + float((hi - std::max(lo, 0.0)) / r) * H;
        for (const studies::Subgraph& sg : out.subgraphs) {
            if (sg.values.size() < end)
                continue;
            const auto& v = sg.values;
            switch (sg.style) {
            case studies::SubgraphStyle::Dots: {
                SkPaint p(sg.color);
                p.setAntiAlias(true);
                for (uint64_t i = first; i < end; ++i)
                    if (std::isfinite(v[i]))
                        canvas->drawCircle(X(i), Y(v[i]), std::max(sg.width, 1.5f), p);
                continue;
            }
            case studies::SubgraphStyle::Histogram: {
                const float w = std::max(0.7f * m_effectiveBarWidth, 1.0f);
                for (uint64_t i = first; i < end; ++i) {
                    if (!std::isfinite(v[i]))
                        continue;
                    const uint32_t c = histograms > 1 ? sg.color : (v[i] >= 0 ? m_theme.up : m_theme.down);
                    const float y = Y(v[i]), x = X(i);
                    canvas->drawRect(SkRect::MakeLTRB(x - w / 2, std::min(y, y0), x + w / 2, std::max(y, y0)),
                                     SkPaint(paneAlpha(c, 0xC0)));
                }
                continue;
            }
            case studies::SubgraphStyle::Area: {
                SkPath area;
                bool started = false;
                float firstX = 0, lastX = 0;
                for (uint64_t i = first; i < end; ++i) {
                    if (!std::isfinite(v[i]))
                        continue;
                    if (!started)
                        area.moveTo(firstX = X(i), Y(v[i]));
                    else
                        area.lineTo(X(i), Y(v[i]));
                    lastX = X(i);
                    started = true;
                }
                if (started) {
                    area.lineTo(lastX, T + H).lineTo(firstX, T + H).close();
                    SkPaint p(paneAlpha(sg.color, 0x30));
                    p.setAntiAlias(true);
                    canvas->drawPath(area, p);
                }
                break;
            }
            default:
                break;
            }
            SkPaint p(sg.color);
            p.setStyle(SkPaint::kStroke_Style);
            p.setStrokeWidth(std::max(sg.width, 1.0f));
            p.setAntiAlias(true);
            std::vector<SkPoint> run;
            const auto flushRun = [&] {
                strokePolyline(canvas, run.data(), run.size(), p);
                run.clear();
            };
            for (uint64_t i = first; i < end; ++i) {
                if (!std::isfinite(v[i])) {
                    flushRun();
                    continue;
                }
                if (!run.empty() && sg.style == studies::SubgraphStyle::Step)
                    run.push_back({X(i), run.back().fY});
                run.push_back({X(i), Y(v[i])});
            }
            flushRun();
        }
    }
}

void ChartCanvasV3::renderStudyLegends(SkCanvas* canvas) {
    const auto* r = rows();
    const uint64_t count = rowCount();
    if (!m_studyManager || m_studyManager->instances.empty() || m_visibleCount == 0 || !r || count == 0) {
        m_legendHits.clear();
        m_paneCtrlHits.clear();
        return;
    }
    const float L = m_plotLeft, T = m_plotTop, PW = m_plotWidth;
    const int mx = m_mouse.x(), my = m_mouse.y();
    uint64_t f = count - 1;
    const CoordinateMapper m = mapperFor(m_viewport, m_shownPriceLo, m_shownPriceHi);
    if (mx >= L && mx <= L + PW && my >= 0 && my < height()) {
        const double pos = std::floor(m.firstPos + (mx - m.plotLeft) / std::max(double(m.barWidth), 0.0001));
        f = std::min<uint64_t>(m_visibleFirst + m_visibleCount - 1, uint64_t(std::max(pos, 0.0)));
    }
    const bool inPlot = mx >= L && mx <= L + PW && my >= T && my <= T + m_plotHeight;
    const float start = inPlot ? T + 116 : T + 14;
    float legendX = L + 6;
    if (trendArchitectActive()) {
        const float pw = m_trendPanelRect.width() > 0 ? float(m_trendPanelRect.width()) : 206;
        if (PW - pw - 14 >= 160)
            legendX = L + 6 + pw + 8;
    }
    const bool hover = mx >= L && mx <= L + 0.6f * PW;
    const std::vector<const studies::StudyInstance*> rowsList = m_studyManager->overlays();
    uint64_t hoverBits = 0, visibleBits = 0, paneBits = 0;
    for (size_t i = 0; i < rowsList.size() && i < 63; ++i) {
        const float base = start + 13 * float(i);
        visibleBits |= uint64_t(rowsList[i]->visible) << i;
        if (hover && my >= base - 11 && my <= base + 4)
            hoverBits |= 1ull << i;
    }
    for (size_t i = 0; i < m_studyPanes.size() && i < 63; ++i)
        if (my >= m_studyPanes[i].top && my <= m_studyPanes[i].top + 15)
            paneBits |= 1ull << i;
    uint64_t k = paneMix(0x1e63d5 ^ paneRound(legendX), uint64_t(m_hiddenStudyPanes) * 2 + m_studyPaneOverflow);
    k = paneMix(k, f);
    k = paneMix(k, inPlot ? 202 : 0);
    k = paneMix(k, hover ? 27 : 0);
    k = paneMix(paneMix(paneMix(k, hoverBits), paneBits), visibleBits);
    k = paneMix(k, m_themeSignature);
    k = paneMix(k, qHash(currentLocale(), 0)); // the labels are shown in the language of the moment
    uint64_t s =
        paneMix(14695981039346656037ull, (m_candleStyle == HeikinAshi || m_candleStyle == ClimaxBodies) ? 1 : 0);
    for (const studies::StudyInstance& inst : m_studyManager->instances)
        s = paneMix(paneMix(paneMix(paneMix(s, inst.id), inst.visible ? 1 : 0), uint64_t(int64_t(inst.pane))),
                    inst.inputsHash);
    k = paneMix(k ^ s, m_studyConfigGeneration);
    k = paneMix(paneMix(paneMix(k, m_studyOutputsGeneration), m_studyBars.generation()), paneRound(T));
    k = paneMix(paneMix(k, paneRound(L)), uint64_t(width()));
    for (const StudyPane& p : m_studyPanes)
        k = paneMix(paneMix(k, p.studyId), paneRound(p.top));
    // A key hit keeps the button rows of the drawing it reuses; painting afresh refills them.
    if (!drawCachedLayer(canvas, m_legendCache, m_legendPixels, k, [&](SkCanvas* c, std::vector<SkRect>& regions) {
            m_legendHits.clear();
            m_paneCtrlHits.clear();
            paintLegends(c, f, start, hover, regions);
        }))
        ++m_legendMisses;
}

void ChartCanvasV3::paintLegends(SkCanvas* canvas, uint64_t f, float start, bool hoverEnabled,
                                 std::vector<SkRect>& regions) {
    const SkFont font(monoTypeface(), 10);
    const float L = m_plotLeft, PW = m_plotWidth;
    const int mx = m_mouse.x(), my = m_mouse.y();
    float legendX = L + 6;
    if (trendArchitectActive()) {
        const float pw = m_trendPanelRect.width() > 0 ? float(m_trendPanelRect.width()) : 206;
        if (PW - pw - 14 >= 160)
            legendX = L + 6 + pw + 8;
    }
    const bool hoverRows = hoverEnabled && mx >= legendX;
    const auto measure = [&](const std::string& t) {
        return font.measureText(t.data(), t.size(), SkTextEncoding::kUTF8);
    };
    SkPaint back(paneAlpha(m_theme.bgPanel, 0xE6));
    float base = start;
    for (const studies::StudyInstance* inst : m_studyManager->overlays()) {
        std::string text = studyLegendText(inst->label, paneValues(inst->output, f, "%.2f"));
        const bool hovered = hoverRows && my >= base - 11 && my <= base + 4;
        const float tw = measure(text);
        const SkRect row =
            SkRect::MakeLTRB(legendX - 4, base - 11, legendX - 4 + tw + (hovered ? 54 : 0) + 8, base + 4);
        canvas->drawRect(row, back);
        regions.push_back(SkRect::MakeLTRB(row.fLeft - 1, row.fTop - 1, row.fRight + 1, row.fBottom + 1));
        SkPaint ink(inst->output.subgraphs.empty() ? m_theme.fgSecondary : inst->output.subgraphs.front().color);
        if (!inst->visible)
            ink.setColor(m_theme.fgDimmed);
        ink.setColor(SkColorSetA(ink.getColor(), 0xFF));
        ink.setAntiAlias(true);
        drawCachedText(canvas, text.c_str(), legendX, base, font, ink);
        if (hovered) {
            const float cy = base - 3, g = legendX + tw + 14, e = g + 17, rr = e + 17;
            SkPaint gear(paneAlpha(m_theme.accent, 0xD0));
            gear.setStyle(SkPaint::kStroke_Style);
            gear.setStrokeWidth(1.2f);
            gear.setAntiAlias(true);
            canvas->drawCircle(g, cy, 2.8f, gear);
            canvas->drawLine(g + 3, cy, g + 4.8f, cy, gear);
            canvas->drawLine(g, cy + 3, g, cy + 4.8f, gear);
            canvas->drawLine(g - 3, cy, g - 4.8f, cy, gear);
            canvas->drawLine(g, cy - 3, g, cy - 4.8f, gear);
            SkPaint eye(0xC0F0F0F0u);
            eye.setStyle(SkPaint::kStroke_Style);
            eye.setStrokeWidth(1.2f);
            eye.setAntiAlias(true);
            canvas->drawOval(SkRect::MakeLTRB(e - 5, cy - 3, e + 5, cy + 3), eye);
            SkPaint cross(paneAlpha(m_theme.down, 0xD8));
            cross.setStyle(SkPaint::kStroke_Style);
            cross.setStrokeWidth(1.4f);
            cross.setAntiAlias(true);
            canvas->drawLine(rr - 3.5f, cy - 3.5f, rr + 3.5f, cy + 3.5f, cross);
            canvas->drawLine(rr - 3.5f, cy + 3.5f, rr + 3.5f, cy - 3.5f, cross);
            m_legendHits.push_back({inst->id, base - 11, base + 4, g - 8, g + 8, e - 8, e + 8, rr - 8, rr + 8});
        }
        base += 13;
    }
    const size_t n = m_studyPanes.size();
    for (size_t i = 0; i < n; ++i) {
        const StudyPane& pane = m_studyPanes[i];
        const studies::StudyInstance* inst = m_studyManager->find(pane.studyId);
        if (!inst)
            continue;
        std::string text = studyLegendText(inst->label, paneValues(inst->output, f, "%.1f"));
        const float P = pane.top;
        const bool hovered = hoverEnabled && my >= P && my <= P + 15;
        const float tw = measure(text);
        const SkRect row = SkRect::MakeLTRB(L + 2, P, L + 2 + tw + (hovered ? 38 : 0) + 8, P + 15);
        canvas->drawRect(row, back);
        regions.push_back(SkRect::MakeLTRB(row.fLeft - 1, row.fTop - 1, row.fRight + 1, row.fBottom + 1));
        SkPaint ink(m_theme.fgSecondary);
        ink.setAntiAlias(true);
        drawCachedText(canvas, text.c_str(), L + 6, P + 11, font, ink);
        if (hovered && n != 1) {
            const float u = L + 6 + tw + 14;
            paneChevron(canvas, i > 0 ? paneAlpha(m_theme.fg, 0xC0) : SkColor(m_theme.fgDimmed), true, u, P + 8);
            paneChevron(canvas, i + 1 < n ? paneAlpha(m_theme.fg, 0xC0) : SkColor(m_theme.fgDimmed), false, u + 17,
                        P + 8);
            PaneCtrlHit hit;
            hit.id = pane.studyId;
            hit.top = P;
            hit.bottom = P + 15;
            if (i > 0) {
                hit.upL = u - 8;
                hit.upR = u + 8;
            }
            if (i + 1 < n) {
                hit.downL = u + 9;
                hit.downR = u + 25;
            }
            m_paneCtrlHits.push_back(hit);
        }
    }
    if (m_hiddenStudyPanes > 0) {
        const QString reason = m_studyPaneOverflow ? tr_("%1 pane maximum").arg(6) : tr_("chart too short");
        const QString msg = (trCount("+%1 study not shown - %2", "+%1 study panes not shown - %2", m_hiddenStudyPanes))
                                .arg(m_hiddenStudyPanes)
                                .arg(reason);
        const QByteArray utf8 = msg.toUtf8();
        const float tw = font.measureText(utf8.constData(), size_t(utf8.size()), SkTextEncoding::kUTF8);
        const float y = m_studyPanes.empty() ? m_plotTop + m_plotHeight - 8 : m_studyPanes.back().top + 11;
        const float x = std::max(L + 6, L + PW - 6 - tw);
        canvas->drawRect(SkRect::MakeLTRB(x - 4, y - 11, x - 4 + tw + 8, y + 4), back);
        regions.push_back(SkRect::MakeLTRB(x - 5, y - 12, x + tw + 5, y + 5));
        SkPaint ink(m_theme.fgDimmed);
        ink.setAntiAlias(true);
        drawCachedText(canvas, utf8.constData(), x, y, font, ink);
    }
}

// ---------------------------------------------------------------- dividers

// A press on a divider saves every pane's weight; each move re-weighs from those, so a drag that
// comes back to where it started gives the weights back exactly.
bool ChartCanvasV3::dividerPress(const QPoint& at) {
    if (!m_studyManager)
        return false;
    const int index = subpaneDividerAt(float(at.x()), float(at.y()));
    if (index < 0 || !(m_studyPaneHeight > 1))
        return false;
    m_dividerDragIndex = index;
    m_dividerPressY = at.y();
    m_dividerUnitHeight = m_studyPaneHeight;
    m_dividerAreaHeight = m_studyPanesTotal;
    m_dividerPaneIds.clear();
    m_dividerPaneWeights.clear();
    for (const StudyPane& pane : m_studyPanes) {
        const studies::StudyInstance* inst = m_studyManager->find(pane.studyId);
        m_dividerPaneIds.push_back(pane.studyId);
        m_dividerPaneWeights.push_back(inst ? inst->paneWeight : 1.0);
    }
    m_dividerHover = false;
    setCursor(Qt::SizeVerCursor);
    return true;
}

bool ChartCanvasV3::dividerMove(Qt::MouseButtons buttons, const QPoint& at) {
    if (m_dividerDragIndex < 0)
        return false;
    if (!(buttons & Qt::LeftButton)) {
        endDividerDrag();
        return false;
    }
    const size_t n = m_dividerPaneIds.size();
    if (!m_studyManager || !(m_dividerUnitHeight > 1) || n == 0)
        return true;
    const std::vector<double>& w = m_dividerPaneWeights;
    std::vector<std::pair<size_t, double>> next;
    const size_t k = size_t(m_dividerDragIndex);
    if (k == 0) {
        // Between the price pane and the first pane: all panes grow or shrink together.
        const double a = std::max(double(m_dividerAreaHeight), 1.0);
        const double ratio = std::clamp((a + double(m_dividerPressY - at.y())) / a, 0.1, 10.0);
        for (size_t i = 0; i < n; ++i)
            next.emplace_back(i, std::clamp(w[i] * ratio, kPaneWeightMin, kPaneWeightMax));
    } else if (k < n) {
        // Between two panes: what one gains the other gives, each kept within the weight bounds.
        const double delta = double(at.y() - m_dividerPressY) / double(m_dividerUnitHeight);
        const double lo = std::max(kPaneWeightMin - w[k - 1], w[k] - kPaneWeightMax);
        const double hi = std::min(w[k] - kPaneWeightMin, kPaneWeightMax - w[k - 1]);
        const double d = std::clamp(delta, std::min(lo, hi), std::max(lo, hi));
        next.emplace_back(k - 1, w[k - 1] + d);
        next.emplace_back(k, w[k] - d);
    }
    bool changed = false;
    for (const auto& [i, weight] : next)
        if (studies::StudyInstance* inst = m_studyManager->find(m_dividerPaneIds[i]); inst && inst->paneWeight != weight) {
            inst->paneWeight = weight;
            changed = true;
        }
    if (changed)
        ++m_studyConfigGeneration;
    invalidateLayer();
    repaint();
    return true;
}

void ChartCanvasV3::endDividerDrag() {
    m_dividerDragIndex = -1;
    m_dividerPaneIds.clear();
    m_dividerPaneWeights.clear();
    unsetCursor();
}

// A double click on a divider gives every pane its even share again.
bool ChartCanvasV3::dividerDoubleClick(const QPoint& at) {
    if (!m_studyManager || subpaneDividerAt(float(at.x()), float(at.y())) < 0)
        return false;
    bool changed = false;
    for (const StudyPane& pane : m_studyPanes)
        if (studies::StudyInstance* inst = m_studyManager->find(pane.studyId); inst && inst->paneWeight != 1.0) {
            inst->paneWeight = 1.0;
            changed = true;
        }
    if (changed) {
        ++m_studyConfigGeneration;
        invalidateLayer();
        repaint();
    }
    return true;
}

void ChartCanvasV3::dividerHoverAt(const QPoint& at) {
    const bool on = subpaneDividerAt(float(at.x()), float(at.y())) >= 0;
    if (on == m_dividerHover)
        return;
    m_dividerHover = on;
    if (on)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

} // namespace quorvane
