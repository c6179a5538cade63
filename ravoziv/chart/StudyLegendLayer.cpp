// The study legend rows: one per price-pane study over the plot and one at the top of each
// sub-pane, each the study's label and its values at the bar under the pointer (the newest bar
// without one), with the buttons of the hovered row. They run on every frame, so what they drew
// is kept as a picture and, on a CPU canvas, as an image at the device scale; a frame whose key
// is unchanged costs one image draw. While the view moves they draw directly.
#include "chart/StudyLegendLayer.h"

#include "chart/ChartCrosshair.h"
#include "chart/ChartTheme.h"
#include "chart/PictureRaster.h"
#include "chart/StudyLabelText.h"
#include "chart/StudyPaneLayer.h"
#include "chart/Viewport.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkImageInfo.h"
#include "render/canvas/SkMatrix.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkPicture.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/skia_text.h"
#include "studies/StudyManager.h"

#include <QHash>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace quorvane {
namespace {

constexpr uint64_t kPanePrime = 0x100000001b3ull;

uint64_t paneMix(uint64_t h, uint64_t v) { return (h ^ v) * kPanePrime; }

uint64_t paneRound(double v) { return uint64_t(int64_t(std::llround(v))); }

SkColor paneAlpha(uint32_t argb, unsigned a) { return SkColorSetA(argb, a); }

// The values of each subgraph at bar f, joined by blanks while the text stays within 62
// characters; a value that does not fit is dropped and a later, shorter one may still fit. A
// value is written with `decimals`; with `twoFigures`, one that would write as zero without
// being zero keeps two figures of its own (an ATR or MACD of the euro future, 0.00042, read
// "0.0" at a pane's one decimal, as if it were flat).
std::string paneValues(const studies::StudyOutput& out, uint64_t f, int decimals, bool twoFigures) {
    std::string text;
    for (const studies::Subgraph& g : out.subgraphs) {
        char buf[48];
        if (f < g.values.size() && std::isfinite(g.values[f])) {
            const double v = g.values[f];
            int d = decimals;
            if (twoFigures && v != 0 && std::fabs(v) < 0.5 * std::pow(10.0, -decimals))
                d = std::min(12, 1 - int(std::floor(std::log10(std::fabs(v)))));
            char format[16];
            std::snprintf(format, sizeof format, "%%.%df", std::clamp(d, 0, 12));
            numtext::format(buf, sizeof buf, format, v);
        } else {
            std::snprintf(buf, sizeof buf, "--");
        }
        const size_t len = std::strlen(buf);
        if (text.size() + len > 62)
            continue;
        if (!text.empty())
            text += ' ';
        text += buf;
    }
    return text;
}

// The values of a price-pane study are prices: written at the symbol's own decimals, as the
// axis beside them, where two decimals read the euro future's 1.08061 as "1.08" and a coin's
// 0.00001234 as a zero.
std::string priceValues(const studies::StudyOutput& out, uint64_t f, int decimals) {
    return paneValues(out, f, decimals, false);
}

// A study pane's values: one decimal (an RSI of 56.3), a figure under that kept to its own two.
std::string ownPaneValues(const studies::StudyOutput& out, uint64_t f) { return paneValues(out, f, 1, true); }

// A legend row: the label in the current language and the values under the crosshair, cut to
// what the row holds without splitting a character.
// The x a legend row from `left` to `right` in rows `top` … `bottom` stops at, 2 pixels short of the
// first gamma marker's plate it would run over; `right` where it meets none. A marker of the next
// row down, whose plate the row's last rows graze above its words, is not in its way.
float legendRowStop(const std::vector<QRectF>& markers, float left, float top, float bottom, float right) {
    float stop = right;
    for (const QRectF& m : markers)
        if (m.top() < bottom - 3 && m.bottom() > top + 3 && m.right() > left && m.left() - 2 < stop)
            stop = float(m.left()) - 2;
    return stop;
}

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

// What one row shows, for the key: its label as stored (the language is keyed apart), the values
// it writes and the colour it writes them in. Nothing else of a study's output reaches the legend,
// so a print that moves no figure it writes leaves the drawing as it was.
uint64_t mixRow(uint64_t h, const std::string& label, const std::string& values, uint64_t ink) {
    h = paneMix(h, qHashBits(label.data(), label.size(), 0x4c));
    h = paneMix(h, qHashBits(values.data(), values.size(), 0x56));
    return paneMix(h, ink);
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

StudyLegendLayer::StudyLegendLayer() = default;
StudyLegendLayer::~StudyLegendLayer() = default;

void StudyLegendLayer::dropCache() { m_cache.key = ~0ull; }

// Draw straight while the view moves, reuse on a key hit, otherwise record, rasterise at the
// canvas's device scale and draw.
bool StudyLegendLayer::drawCached(SkCanvas* canvas, const ChartLayerView& v, uint64_t key,
                                  const std::function<void(SkCanvas*, std::vector<SkRect>&)>& paint) {
    ImageCache& cache = m_cache;
    if (v.moving) {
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
    const float W = float(std::max(v.width, 1)), H = float(std::max(v.height, 1));
    SkPictureRecorder recorder;
    cache.regions.clear();
    paint(recorder.beginRecording(SkRect::MakeWH(W, H)), cache.regions);
    cache.picture = recorder.finishRecordingAsPicture();
    cache.key = key;
    rasterizePictureRegions(cache.picture, cache.regions, W, H, ratio, !StudyPaneLayer::failSurfacesForTest(),
                            cache.image, cache.origin);
    blit();
    return false;
}

bool StudyLegendLayer::frameOf(const ChartLayerView& v, Frame& out) const {
    const uint64_t count = v.rowCount;
    if (!v.studies || v.studies->instances.empty() || v.visibleCount == 0 || count == 0 || !v.mapper || !v.studyPanes)
        return false;
    const float L = v.plotLeft, T = v.plotTop, PW = v.plotWidth;
    const int mx = v.pointerX, my = v.pointerY;
    uint64_t f = count - 1;
    const CoordinateMapper& m = *v.mapper;
    if (mx >= L && mx <= L + PW && my >= 0 && my < v.height) {
        const double pos = std::floor(m.firstPos + (mx - m.plotLeft) / std::max(double(m.barWidth), 0.0001));
        f = std::min<uint64_t>(v.visibleFirst + v.visibleCount - 1, uint64_t(std::max(pos, 0.0)));
    }
    const bool inPlot = mx >= L && mx <= L + PW && my >= T && my <= T + v.plotHeight;
    // While the pointer is over the plot the readout card holds the corner: the rows start under
    // it. A first row at 116 covered the card's last row, its delta, with the first study's name.
    const float underCard = std::max(116.0f, std::ceil(ChartCrosshair::cardDepth(PW, v.plotHeight)) + 13);
    float start = inPlot ? T + underCard : T + 14;
    float legendX = L + 6;
    if (v.trendPanelWidth > 0 && PW - v.trendPanelWidth - 14 >= 160)
        legendX = L + 6 + v.trendPanelWidth + 8;
    const bool hover = mx >= L && mx <= L + 0.6f * PW;
    const std::vector<const studies::StudyInstance*> rowsList = v.studies->overlays();
    // The session stats box in the left corner (a narrow chart): the rows start under it rather
    // than under and over it. A row's backing reaches 12 px above its base line.
    const QRectF& box = v.sessionStatsBox;
    if (!box.isEmpty() && box.left() < L + 0.5f * PW && box.right() > legendX &&
        box.top() < start + 13 * float(rowsList.size()))
        start = std::max(start, float(std::ceil(box.bottom())) + 14);
    const std::vector<StudyPane>& panes = *v.studyPanes;
    uint64_t hoverBits = 0, visibleBits = 0, paneBits = 0;
    for (size_t i = 0; i < rowsList.size() && i < 63; ++i) {
        const float base = start + 13 * float(i);
        visibleBits |= uint64_t(rowsList[i]->visible) << i;
        if (hover && my >= base - 11 && my <= base + 4)
            hoverBits |= 1ull << i;
    }
    for (size_t i = 0; i < panes.size() && i < 63; ++i)
        if (my >= panes[i].top && my <= panes[i].top + 15)
            paneBits |= 1ull << i;
    uint64_t k = paneMix(0x1e63d5 ^ paneRound(legendX), uint64_t(v.hiddenStudyPanes) * 2 + v.studyPaneOverflow);
    k = paneMix(k, f);
    k = paneMix(k, inPlot ? 202 + uint64_t(underCard - 116) : 0);
    k = paneMix(k, paneRound(start));
    k = paneMix(k, hover ? 27 : 0);
    k = paneMix(paneMix(paneMix(k, hoverBits), paneBits), visibleBits);
    k = paneMix(k, v.themeSignature);
    k = paneMix(k, qHash(currentLocale(), 0)); // the labels are shown in the language of the moment
    k = paneMix(k, v.studySetKey);
    // The texts and inks the rows show, not the generations of the outputs they come from: a
    // print moves the studies' outputs on every frame while the figures written often stay.
    for (const studies::StudyInstance* inst : rowsList) {
        const uint64_t ink = inst->output.subgraphs.empty() ? 1ull << 32 : inst->output.subgraphs.front().color;
        k = mixRow(k, inst->label, priceValues(inst->output, f, v.decimals), ink);
    }
    for (const StudyPane& p : panes)
        if (const studies::StudyInstance* inst = v.studies->find(p.studyId))
            k = mixRow(k, inst->label, ownPaneValues(inst->output, f), 0);
    // The markers the rows stop short of.
    for (const QRectF& m : v.topMarkers)
        k = paneMix(paneMix(paneMix(k, paneRound(m.left())), paneRound(m.top())), paneRound(m.bottom()));
    k = paneMix(k, paneRound(T));
    k = paneMix(paneMix(k, paneRound(L)), uint64_t(v.width));
    for (const StudyPane& p : panes)
        k = paneMix(paneMix(k, p.studyId), paneRound(p.top));
    out = Frame{k, f, start, legendX, hover};
    return true;
}

bool StudyLegendLayer::cacheValid(const ChartLayerView& v) const {
    Frame frame;
    // The key holds the device scale the image was made at.
    return !v.moving && frameOf(v, frame) && (m_cache.picture || m_cache.image) &&
           paneMix(frame.key, paneRound(v.deviceScale * 1000)) == m_cache.key;
}

void StudyLegendLayer::paint(SkCanvas* canvas, const ChartLayerView& v) {
    if (!(v.plotWidth > 1))
        return; // drawn with the crosshair's pass, which a collapsed plot skips
    Frame frame;
    if (!frameOf(v, frame)) {
        m_legendHits.clear();
        m_paneCtrlHits.clear();
        return;
    }
    // A key hit keeps the button rows of the drawing it reuses; painting afresh refills them.
    if (!drawCached(canvas, v, frame.key, [&](SkCanvas* c, std::vector<SkRect>& regions) {
            m_legendHits.clear();
            m_paneCtrlHits.clear();
            paintLegends(c, v, frame.readoutBar, frame.start, frame.legendX, frame.hover, regions);
        }))
        ++m_misses;
}

void StudyLegendLayer::paintLegends(SkCanvas* canvas, const ChartLayerView& v, uint64_t f, float start, float legendX,
                                    bool hoverEnabled, std::vector<SkRect>& regions) {
    const ChartTheme& theme = *v.theme;
    const SkFont font(monoTypeface(), 10);
    const float L = v.plotLeft, PW = v.plotWidth;
    const int mx = v.pointerX, my = v.pointerY;
    const bool hoverRows = hoverEnabled && mx >= legendX;
    const auto measure = [&](const std::string& t) {
        return font.measureText(t.data(), t.size(), SkTextEncoding::kUTF8);
    };
    SkPaint back(paneAlpha(theme.bgPanel, 0xE6));
    float base = start;
    for (const studies::StudyInstance* inst : v.studies->overlays()) {
        std::string text = studyLegendText(inst->label, priceValues(inst->output, f, v.decimals));
        const bool hovered = hoverRows && my >= base - 11 && my <= base + 4;
        float tw = measure(text);
        SkRect row = SkRect::MakeLTRB(legendX - 4, base - 11, legendX - 4 + tw + (hovered ? 54 : 0) + 8, base + 4);
        // A row at the plot's top stops short of a gamma marker's plate there, which it covered
        // (the arrow of the call wall's marker beside "Trend Architect"); its words give up their
        // tail, then their last letters, to the room left.
        if (!hovered)
            if (const float stop = legendRowStop(v.topMarkers, row.fLeft, row.fTop, row.fBottom, row.fRight);
                stop < row.fRight) {
                row.fRight = std::max(row.fLeft, stop);
                while (!text.empty() && legendX + tw > row.fRight - 2) {
                    size_t n = text.size() - 1;
                    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
                        --n;
                    text.resize(n);
                    tw = measure(text);
                }
            }
        canvas->drawRect(row, back);
        regions.push_back(SkRect::MakeLTRB(row.fLeft - 1, row.fTop - 1, row.fRight + 1, row.fBottom + 1));
        SkPaint ink(inst->output.subgraphs.empty() ? theme.fgSecondary : inst->output.subgraphs.front().color);
        if (!inst->visible)
            ink.setColor(theme.fgDimmed);
        ink.setColor(SkColorSetA(ink.getColor(), 0xFF));
        ink.setAntiAlias(true);
        drawCachedText(canvas, text.c_str(), legendX, base, font, ink);
        if (hovered) {
            const float cy = base - 3, g = legendX + tw + 14, e = g + 17, rr = e + 17;
            SkPaint gear(paneAlpha(theme.accent, 0xD0));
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
            SkPaint cross(paneAlpha(theme.down, 0xD8));
            cross.setStyle(SkPaint::kStroke_Style);
            cross.setStrokeWidth(1.4f);
            cross.setAntiAlias(true);
            canvas->drawLine(rr - 3.5f, cy - 3.5f, rr + 3.5f, cy + 3.5f, cross);
            canvas->drawLine(rr - 3.5f, cy + 3.5f, rr + 3.5f, cy - 3.5f, cross);
            m_legendHits.push_back({inst->id, base - 11, base + 4, g - 8, g + 8, e - 8, e + 8, rr - 8, rr + 8});
        }
        base += 13;
    }
    const size_t n = (*v.studyPanes).size();
    for (size_t i = 0; i < n; ++i) {
        const StudyPane& pane = (*v.studyPanes)[i];
        const studies::StudyInstance* inst = v.studies->find(pane.studyId);
        if (!inst)
            continue;
        std::string text = studyLegendText(inst->label, ownPaneValues(inst->output, f));
        const float P = pane.top;
        const bool hovered = hoverEnabled && my >= P && my <= P + 15;
        const float tw = measure(text);
        const SkRect row = SkRect::MakeLTRB(L + 2, P, L + 2 + tw + (hovered ? 38 : 0) + 8, P + 15);
        canvas->drawRect(row, back);
        regions.push_back(SkRect::MakeLTRB(row.fLeft - 1, row.fTop - 1, row.fRight + 1, row.fBottom + 1));
        SkPaint ink(theme.fgSecondary);
        ink.setAntiAlias(true);
        drawCachedText(canvas, text.c_str(), L + 6, P + 11, font, ink);
        if (hovered && n != 1) {
            const float u = L + 6 + tw + 14;
            paneChevron(canvas, i > 0 ? paneAlpha(theme.fg, 0xC0) : SkColor(theme.fgDimmed), true, u, P + 8);
            paneChevron(canvas, i + 1 < n ? paneAlpha(theme.fg, 0xC0) : SkColor(theme.fgDimmed), false, u + 17, P + 8);
            StudyPaneCtrlHit hit;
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
    if (v.hiddenStudyPanes > 0) {
        const QString reason = v.studyPaneOverflow ? trCountArg("%1 pane maximum", "%1 pane maximum", 6) : tr_("chart too short");
        const QString msg = trCount("+%1 study not shown - %2", "+%1 study panes not shown - %2", v.hiddenStudyPanes)
                                .arg(v.hiddenStudyPanes)
                                .arg(reason);
        const QByteArray utf8 = msg.toUtf8();
        const float tw = font.measureText(utf8.constData(), size_t(utf8.size()), SkTextEncoding::kUTF8);
        const float y = (*v.studyPanes).empty() ? v.plotTop + v.plotHeight - 8 : (*v.studyPanes).back().top + 11;
        const float x = std::max(L + 6, L + PW - 6 - tw);
        canvas->drawRect(SkRect::MakeLTRB(x - 4, y - 11, x - 4 + tw + 8, y + 4), back);
        regions.push_back(SkRect::MakeLTRB(x - 5, y - 12, x + tw + 5, y + 5));
        SkPaint ink(theme.fgDimmed);
        ink.setAntiAlias(true);
        drawCachedText(canvas, utf8.constData(), x, y, font, ink);
    }
}

} // namespace quorvane
