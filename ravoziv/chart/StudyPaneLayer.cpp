// Painting the study sub-panes: each pane's background, separator, level lines and the study's
// subgraphs over the visible bars, on a value scale fitted to what is visible (or the study's
// own fixed range). Kept as a picture and, on a CPU canvas, an image at the device scale.
#include "chart/StudyPaneLayer.h"

#include "chart/ChartDashes.h"
#include "chart/ChartPolyline.h"
#include "chart/ChartTheme.h"
#include "chart/PictureRaster.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkImageInfo.h"
#include "render/canvas/SkMatrix.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkPathEffect.h"
#include "render/canvas/SkPicture.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/skia_text.h"
#include "studies/StudyManager.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>

namespace quorvane {
namespace {

constexpr uint64_t kPrime = 0x100000001b3ull;

// Folds one value into a running key. The result depends on the order of the calls, so swapping
// two fields in closedKey changes the key even when their values stay the same.
uint64_t mix(uint64_t h, uint64_t v) { return (h ^ v) * kPrime; }

// Read by refresh when it rasterizes a fresh recording, so setting it does not affect an image
// that already exists; drop the cache first to see it act.
std::atomic<bool>& failSurfaces() {
    static std::atomic<bool> fail{false};
    return fail;
}

// liveLeft and paintPanes both take the width from here, so the live band is measured with the
// same stroke that is drawn.
float strokeWidthOf(const studies::Subgraph& g) { return std::max(g.width, 1.0f); }

// How far a stroke of width w reaches past its points: half the width stretched by the miter
// limit, and a pixel of anti-aliasing.
float strokeReach(float w) { return 2 * w + 3; }

} // namespace

StudyPaneLayer::StudyPaneLayer() = default;
StudyPaneLayer::~StudyPaneLayer() = default;

void StudyPaneLayer::setFailSurfacesForTest(bool fail) { failSurfaces() = fail; }
bool StudyPaneLayer::failSurfacesForTest() { return failSurfaces(); }

bool StudyPaneLayer::hasImage() const { return bool(m_image); }

// The reference points into the current image, so it must not be kept across a paint or dropCache,
// either of which can replace or release that image.
const QImage& StudyPaneLayer::raster() const {
    static const QImage none;
    return m_image ? m_image->qimage() : none;
}

// Marks everything as changed since the base too, so the next paint over a base draws the whole
// layer instead of a leftover band.
void StudyPaneLayer::dropCache() {
    m_key = ~0ull;
    m_sinceBaseAll = true;
    m_picture.reset();
    m_image.reset();
    m_regions.clear();
}

// Gives exactly one entry per pane, in pane order, because closedKey and paintPanes look scales up
// by pane index. A pane without a study therefore still gets a default entry.
std::vector<StudyPaneLayer::PaneScale> StudyPaneLayer::scales(const ChartLayerView& v) const {
    std::vector<PaneScale> out;
    const uint64_t first = v.visibleFirst, end = v.visibleFirst + v.visibleCount;
    out.reserve(v.studyPanes->size());
    for (const StudyPane& pane : *v.studyPanes) {
        PaneScale s;
        const studies::StudyInstance* inst = v.studies->find(pane.studyId);
        if (!inst || !inst->study) {
            out.push_back(s);
            continue;
        }
        const studies::StudyOutput& out2 = inst->output;
        // Counted before the range is chosen, since it decides both the kind of scale and, in
        // paintPanes, how the histogram bars are coloured.
        for (const studies::Subgraph& sg : out2.subgraphs)
            s.histograms += sg.style == studies::SubgraphStyle::Histogram;
        if (out2.fixedRange) {
            s.lo = out2.rangeMin;
            s.hi = out2.rangeMax;
        } else if (!out2.subgraphs.empty()) {
            double mn = std::numeric_limits<double>::max(), mx = -std::numeric_limits<double>::max();
            bool found = false, negativeHistogram = false;
            for (const studies::Subgraph& sg : out2.subgraphs) {
                // A subgraph with no values up to the end of the view is skipped whole. liveLeft
                // and paintPanes make the same test, so what is not drawn does not affect the
                // scale either.
                if (sg.values.size() < end)
                    continue;
                for (uint64_t i = first; i < end; ++i) {
                    const double val = sg.values[i];
                    if (!std::isfinite(val))
                        continue;
                    found = true;
                    mn = std::min(mn, val);
                    mx = std::max(mx, val);
                    negativeHistogram = negativeHistogram || (sg.style == studies::SubgraphStyle::Histogram && val < 0);
                }
            }
            // With nothing finite in view the range becomes -1 to 1, which keeps the extreme
            // starting values of mn and mx out of the scale.
            if (!found) {
                mn = -1;
                mx = 1;
            } else if (mx == mn && s.histograms == 0) {
                // A line that does not move over the shown bars (CCI of a market standing still,
                // OBV without volume) gets a range around its value, so it runs across the middle
                // of its pane as its labels read it, not along the pane's top edge.
                const double pad = std::max(std::abs(mn) * 0.1, 1.0);
                // For a flat line at 50 the pad is 5, giving 45 to 55, and the margin below widens
                // that to 44 to 56.
                mn -= pad;
                mx += pad;
            }
            // Lines alone get a tenth of their span on either side. Histograms need zero in the
            // range: values from -3 to 2 give -3.6 to 3.6 with zero in the middle, while values of
            // 0 to 10 give 0 to 11 with zero at the bottom.
            if (s.histograms == 0) {
                s.lo = mn - 0.1 * (mx - mn);
                s.hi = mx + 0.1 * (mx - mn);
            } else if (negativeHistogram) {
                const double a = std::max(std::abs(mn), std::abs(mx));
                s.lo = -1.2 * a;
                s.hi = 1.2 * a;
            } else {
                s.lo = 0;
                s.hi = 1.1 * mx;
                // All-zero bars would leave an empty range, so the top becomes 1.
                if (!(s.hi > 0))
                    s.hi = 1;
            }
        }
        const double r = std::max(s.hi - s.lo, 1e-9);
        // The y where histogram bars start. A range that lies above zero uses its lower end
        // instead, which puts the start at the pane's bottom edge.
        s.zeroY = pane.top + float((s.hi - std::max(s.lo, 0.0)) / r) * pane.height;
        out.push_back(s);
    }
    return out;
}

// Covers everything the drawing depends on except the forming bar's own values, which m_live
// tracks, so a new tick can be handled by repaintLive alone.
uint64_t StudyPaneLayer::closedKey(const ChartLayerView& v, const std::vector<PaneScale>& sc, float ratio) const {
    const auto round = [](double x) { return uint64_t(int64_t(std::llround(x))); };
    uint64_t k = mix(0xc5d1e5, v.studySetKey);
    // The x of the first visible bar's centre, in hundredths of a pixel: with plotLeft 10, the bar
    // 0.5 slots past firstPos and slots of 8, x is 18 and 1800 goes into the key.
    k = mix(k, round(100.0 * (v.plotLeft + (double(v.visibleFirst) - v.firstPos + 0.5) * v.slotWidth)));
    k = mix(mix(mix(k, v.visibleFirst), v.visibleCount), round(100.0 * v.slotWidth));
    k = mix(mix(mix(k, uint64_t(v.width)), uint64_t(v.height)), v.themeSignature);
    k = mix(mix(k, round(100.0 * v.plotLeft)), round(100.0 * v.plotWidth));
    k = mix(mix(k, v.studyOutputsGeneration), v.rowCount);
    k = mix(k, round(ratio * 1000));
    for (size_t i = 0; i < v.studyPanes->size(); ++i) {
        const StudyPane& p = (*v.studyPanes)[i];
        k = mix(mix(mix(k, p.studyId), round(p.top)), round(p.height));
        // The exact bits of the range are keyed. When the forming bar stretches a pane's scale
        // every bar moves, so the key must change and force a full recording rather than a band.
        k = mix(mix(k, std::bit_cast<uint64_t>(sc[i].lo)), std::bit_cast<uint64_t>(sc[i].hi));
    }
    return k;
}

// The smallest x, in logical pixels, that a change to the last bar can touch across all panes.
// Infinity means that no drawn piece depends on that bar in this view.
float StudyPaneLayer::liveLeft(const ChartLayerView& v) const {
    float left = std::numeric_limits<float>::infinity();
    if (v.rowCount == 0)
        return left;
    const uint64_t first = v.visibleFirst, end = v.visibleFirst + v.visibleCount, last = v.rowCount - 1;
    if (last < first || last >= end)
        return left;
    const double fpos = v.firstPos, spacing = v.slotWidth;
    const auto X = [&](uint64_t i) { return float(v.plotLeft + (double(i) - fpos + 0.5) * spacing); };
    for (size_t p = 0; p < v.studyPanes->size(); ++p) {
        const StudyPane& pane = (*v.studyPanes)[p];
        const studies::StudyInstance* inst = v.studies->find(pane.studyId);
        if (!inst || !inst->study)
            continue;
        for (const studies::Subgraph& sg : inst->output.subgraphs) {
            if (sg.values.size() < end)
                continue;
            const auto& val = sg.values;
            switch (sg.style) {
            case studies::SubgraphStyle::Dots:
                // Dots and histogram bars stand alone, so only the last bar's own width counts,
                // with two pixels to spare. The `continue` skips the line stroke below, just as
                // paintPanes does.
                left = std::min(left, X(last) - std::max(sg.width, 1.5f) - 2);
                continue;
            case studies::SubgraphStyle::Histogram:
                left = std::min(left, X(last) - std::max(0.7f * v.slotWidth, 1.0f) / 2 - 2);
                continue;
            case studies::SubgraphStyle::Area: {
                // The area's outline runs through every finite value: its edges from the one
                // before the forming bar change.
                uint64_t prev = last;
                // Steps back over gaps: if the last bar is 20 and bar 19 has no value, the loop
                // stops with prev at 19 and the edge starts at bar 18.
                while (prev > first && !std::isfinite(val[prev - 1]))
                    --prev;
                left = std::min(left, X(prev > first ? prev - 1 : first) - 2);
                break;
            }
            default:
                break;
            }
            // A line's pixels are those of its own segments: the last segment and the joint
            // before it are all the forming bar moves.
            left = std::min(left, X(last > first ? last - 1 : first) - strokeReach(strokeWidthOf(sg)));
        }
    }
    return left;
}

// Used in two ways: a full recording passes `regions` to learn what is covered, and repaintLive
// passes `cull` to skip pieces left of its band. Culling only saves work; the surface's clip
// decides which pixels change.
void StudyPaneLayer::paintPanes(SkCanvas* canvas, const ChartLayerView& v, const std::vector<PaneScale>& sc,
                                std::vector<SkRect>* regions, const SkRect* cull) const {
    const ChartTheme& theme = *v.theme;
    const SkFont font(monoTypeface(), 9);
    const uint64_t first = v.visibleFirst, end = v.visibleFirst + v.visibleCount;
    const double fpos = v.firstPos;
    const double spacing = v.slotWidth;
    const float W = float(v.width);
    const auto outside = [cull](float l, float r) { return cull && (r < cull->fLeft || l > cull->fRight); };
    for (size_t p = 0; p < v.studyPanes->size(); ++p) {
        const StudyPane& pane = (*v.studyPanes)[p];
        const studies::StudyInstance* inst = v.studies->find(pane.studyId);
        if (!inst || !inst->study)
            continue;
        const float T = pane.top, H = pane.height;
        const studies::StudyOutput& out = inst->output;
        // Begins three pixels above the pane so that the separator at T - 2 is included; blit
        // copies nothing outside these regions.
        if (regions)
            regions->push_back(SkRect::MakeLTRB(0, T - 3, W, T + H));
        // In bands: a fill of more spans goes to Qt's worker pool.
        for (float y = T; y < T + H; y += 64)
            canvas->drawRect(SkRect::MakeLTRB(0, y, W, std::min(T + H, y + 64)), SkPaint(theme.bg));
        SkPaint sep(theme.borderStrong);
        sep.setStyle(SkPaint::kStroke_Style);
        sep.setStrokeWidth(1);
        canvas->drawLine(v.plotLeft, T - 2, v.plotLeft + v.plotWidth, T - 2, sep);
        const double lo = sc[p].lo, hi = sc[p].hi;
        const int histograms = sc[p].histograms;
        const double r = std::max(hi - lo, 1e-9);
        const auto X = [&](uint64_t i) { return float(v.plotLeft + (double(i) - fpos + 0.5) * spacing); };
        const auto Y = [&](double val) { return T + float((hi - val) / r) * H; };
        SkPaint text(theme.fgDimmed);
        text.setAntiAlias(true);
        for (const studies::LevelLine& l : out.levels) {
            if (l.value < lo || l.value > hi)
                continue;
            SkPaint lp(l.color);
            lp.setStyle(SkPaint::kStroke_Style);
            lp.setStrokeWidth(1);
            if (l.dashed)
                lp.setPathEffect(dashFx33());
            const float y = Y(l.value);
            canvas->drawLine(v.plotLeft, y, v.plotLeft + v.plotWidth, y, lp);
            if (!l.label.empty())
                drawCachedText(canvas, l.label.c_str(), W - 58, y + 3, font, text);
        }
        const float y0 = sc[p].zeroY;
        for (const studies::Subgraph& sg : out.subgraphs) {
            if (sg.values.size() < end)
                continue;
            const auto& val = sg.values;
            switch (sg.style) {
            case studies::SubgraphStyle::Dots: {
                SkPaint dp(sg.color);
                dp.setAntiAlias(true);
                const float radius = std::max(sg.width, 1.5f);
                for (uint64_t i = first; i < end; ++i)
                    if (std::isfinite(val[i]) && !outside(X(i) - radius - 2, X(i) + radius + 2))
                        canvas->drawCircle(X(i), Y(val[i]), radius, dp);
                continue;
            }
            case studies::SubgraphStyle::Histogram: {
                const float w = std::max(0.7f * v.slotWidth, 1.0f);
                for (uint64_t i = first; i < end; ++i) {
                    if (!std::isfinite(val[i]))
                        continue;
                    const float x = X(i);
                    if (outside(x - w / 2 - 2, x + w / 2 + 2))
                        continue;
                    // A lone histogram is coloured by sign with the theme's up and down colours;
                    // with several in a pane each keeps its own colour so they can be told apart.
                    const uint32_t c = histograms > 1 ? sg.color : (val[i] >= 0 ? theme.up : theme.down);
                    const float y = Y(val[i]);
                    canvas->drawRect(SkRect::MakeLTRB(x - w / 2, std::min(y, y0), x + w / 2, std::max(y, y0)),
                                     SkPaint(SkColorSetA(c, 0xC0)));
                }
                continue;
            }
            // The fill bridges missing values, joining the finite neighbours directly, whereas the
            // line stroked afterwards breaks there. It is never culled, because its outline is one
            // path over the whole view.
            case studies::SubgraphStyle::Area: {
                SkPath area;
                bool started = false;
                float firstX = 0, lastX = 0;
                for (uint64_t i = first; i < end; ++i) {
                    if (!std::isfinite(val[i]))
                        continue;
                    if (!started)
                        area.moveTo(firstX = X(i), Y(val[i]));
                    else
                        area.lineTo(X(i), Y(val[i]));
                    lastX = X(i);
                    started = true;
                }
                if (started) {
                    // Closes the outline along the pane's bottom edge, not at the zero line.
                    area.lineTo(lastX, T + H).lineTo(firstX, T + H).close();
                    SkPaint ap(SkColorSetA(sg.color, 0x30));
                    ap.setAntiAlias(true);
                    canvas->drawPath(area, ap);
                }
                break;
            }
            default:
                break;
            }
            // Reached by every style except dots and histograms, so an area gets its line on top
            // of the fill.
            SkPaint lp(sg.color);
            lp.setStyle(SkPaint::kStroke_Style);
            lp.setStrokeWidth(strokeWidthOf(sg));
            lp.setAntiAlias(true);
            const float reach = strokeReach(strokeWidthOf(sg));
            std::vector<SkPoint> run;
            // Strokes the points gathered so far and starts afresh, so a missing value leaves a
            // gap in the line.
            const auto flushRun = [&] {
                strokePolyline(canvas, run.data(), run.size(), lp, cull, reach);
                run.clear();
            };
            for (uint64_t i = first; i < end; ++i) {
                if (!std::isfinite(val[i])) {
                    flushRun();
                    continue;
                }
                // A step holds the old value up to the new bar: going from (10, 5) to (18, 9) adds
                // the corner (18, 5) first. At the start of a run there is no old value and no
                // corner.
                if (!run.empty() && sg.style == studies::SubgraphStyle::Step)
                    run.push_back({X(i), run.back().fY});
                run.push_back({X(i), Y(val[i])});
            }
            // The last run ends with the view rather than at a gap, so it has to be flushed here.
            flushRun();
        }
    }
}

// `only` is in device pixels, like m_sinceBase, and limits the copy of the image. Without an image
// the picture is replayed whole and `only` has no effect.
void StudyPaneLayer::blit(SkCanvas* canvas, float ratio, const QRect* only) const {
    if (!m_image) {
        canvas->drawPicture(m_picture);
        return;
    }
    // Only the regions the drawing covers are copied, in bands of at most 80 device rows:
    // clearing and copying a whole frame, or a blend of more spans (which Qt hands to its worker
    // pool), costs more than the pixels.
    canvas->save();
    // From here coordinates are device pixels, so the image, already made at `ratio`, is copied
    // one to one and not scaled a second time.
    canvas->resetMatrix();
    const float ox = float(m_origin.x()), oy = float(m_origin.y());
    const float iw = float(m_image->width()), ih = float(m_image->height());
    for (const SkRect& r : m_regions) {
        // Rounds outward so partly covered edge pixels are included, then limits the result to the
        // image: a left edge of 100.3 at ratio 1.5 is 150.45 and starts at pixel 150.
        float l = std::max(ox, std::floor(r.fLeft * ratio)), t = std::max(oy, std::floor(r.fTop * ratio));
        float rr = std::min(ox + iw, std::ceil(r.fRight * ratio));
        float b = std::min(oy + ih, std::ceil(r.fBottom * ratio));
        if (only) {
            l = std::max(l, float(only->left()));
            // QRect::right() and bottom() name the last pixel inside, while this rectangle needs
            // the edge after it, hence the + 1.
            rr = std::min(rr, float(only->right() + 1));
            t = std::max(t, float(only->top()));
            b = std::min(b, float(only->bottom() + 1));
        }
        for (float y = t; y < b; y += 80) {
            const SkRect dst = SkRect::MakeLTRB(l, y, rr, std::min(b, y + 80));
            if (!dst.isEmpty())
                canvas->drawImageRect(m_image.get(), dst.makeOffset(-ox, -oy), dst, SkSamplingOptions(), nullptr,
                                      SkCanvas::kStrict_SrcRectConstraint);
        }
    }
    canvas->restore();
}

// The band from the first pixel the forming bar can change to the image's right edge is
// cleared and drawn again from a recording of every piece that reaches into it, in the order a
// full repaint draws them.
bool StudyPaneLayer::repaintLive(const ChartLayerView& v, const std::vector<PaneScale>& sc, float ratio) {
    // Returning true means the cache matches the view again; false makes refresh record everything
    // anew.
    const float left = liveLeft(v);
    if (!std::isfinite(left))
        return true; // the forming bar is out of view: nothing shown changed
    if (!m_image)
        return false;
    const int ox = m_origin.x(), oy = m_origin.y();
    const int iw = m_image->width(), ih = m_image->height();
    // From here the band is counted in image pixels. With left at 950.4, ratio 2 and an origin of
    // 0, it starts at pixel 1900.
    const int from = std::clamp(int(std::floor(left * ratio)) - ox, 0, iw);
    if (from >= iw)
        return true;
    const float W = float(std::max(v.width, 1)), H = float(std::max(v.height, 1));
    // Converted back to logical pixels and widened by one, so pieces that only just touch the
    // band's edge through rounding or anti-aliasing are still recorded.
    const SkRect cull = SkRect::MakeLTRB(float(ox + from) / ratio - 1, 0, W + 1, H + 1);
    SkPictureRecorder recorder;
    paintPanes(recorder.beginRecording(SkRect::MakeWH(W, H)), v, sc, nullptr, &cull);
    const sk_sp<SkPicture> band = recorder.finishRecordingAsPicture();
    // This empties m_image. If a step below fails, the function returns false with no image left,
    // and refresh then builds a new one.
    QImage pixels = SkImage::reclaimPixels(std::move(m_image));
    if (pixels.isNull())
        return false;
    sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(pixels.width(), pixels.height()),
                                                      pixels.bits(), size_t(pixels.bytesPerLine()));
    if (!surface)
        return false;
    SkCanvas* c = surface->getCanvas();
    // The clip is set before the translate and scale, so it is in image pixels. It keeps both the
    // clear and the redraw off the finished bars on the left.
    c->clipRect(SkRect::MakeLTRB(float(from), 0, float(iw), float(ih)));
    c->clear(SK_ColorTRANSPARENT);
    c->translate(float(-ox), float(-oy));
    c->scale(ratio, ratio);
    c->drawPicture(band);
    // The surface draws into the memory of `pixels`, so painting must end and the surface go away
    // before the image takes those pixels over.
    surface->endPainting();
    surface.reset();
    m_image = SkImage::adopt(std::move(pixels));
    m_picture.reset(); // the image is the only copy now
    // Joined to earlier bands, since several live repaints can happen before the base is composed
    // again. Stored in device pixels, as blit expects.
    m_sinceBase |= QRect(ox + from, oy, iw - from, ih);
    ++m_liveRepaints;
    return true;
}

bool StudyPaneLayer::cacheValid(const ChartLayerView& v) const {
    if (!v.studies || !v.studyPanes || v.studyPanes->empty() || v.visibleCount == 0 || v.moving)
        return false;
    // The generation is compared first because scales reads every visible value. The scale used is
    // the view's deviceScale, as no canvas is at hand here.
    return (m_picture || m_image) && m_live == v.studyLiveGeneration && closedKey(v, scales(v), v.deviceScale) == m_key;
}

// Brings the picture and image up to the view: kept, repainted in the live band, or recorded
// again.
void StudyPaneLayer::refresh(const ChartLayerView& v, const std::vector<PaneScale>& sc, float ratio) {
    const uint64_t key = closedKey(v, sc, ratio);
    // The key alone is not enough, because an earlier failed step may have left neither picture
    // nor image to draw.
    if (key == m_key && (m_picture || m_image)) {
        if (m_live == v.studyLiveGeneration || repaintLive(v, sc, ratio)) {
            m_live = v.studyLiveGeneration;
            return;
        }
    }
    ++m_misses;
    // A new recording may differ anywhere, so a base composed earlier can no longer be topped up
    // with a band.
    m_sinceBaseAll = true;
    const float W = float(std::max(v.width, 1)), H = float(std::max(v.height, 1));
    SkPictureRecorder recorder;
    m_regions.clear();
    paintPanes(recorder.beginRecording(SkRect::MakeWH(W, H)), v, sc, &m_regions, nullptr);
    m_picture = recorder.finishRecordingAsPicture();
    m_key = key;
    m_live = v.studyLiveGeneration;
    rasterizePictureRegions(m_picture, m_regions, W, H, ratio, !failSurfaces(), m_image, m_origin);
}

// Must hold before scales is called, which dereferences both the pane list and the study manager.
bool StudyPaneLayer::drawable(const ChartLayerView& v) {
    return v.studies && v.studyPanes && !v.studyPanes->empty() && v.visibleCount > 0;
}

void StudyPaneLayer::paintUnderTail(SkCanvas* canvas, const ChartLayerView& v) {
    if (!drawable(v) || v.moving) {
        // Nothing goes into the base this time, so a later paint over it must draw the panes in
        // full.
        m_sinceBaseAll = true;
        return;
    }
    // The image is made at the canvas's device scale; an export at another scale records anew.
    const float ratio = canvas->getTotalMatrix().getScaleX();
    refresh(v, scales(v), ratio);
    blit(canvas, ratio, nullptr);
    // Reset only after refresh and blit: refresh may itself mark changes, and those are already in
    // what was just drawn into the base.
    m_sinceBaseAll = false;
    m_sinceBase = QRect();
}

void StudyPaneLayer::paint(SkCanvas* canvas, const ChartLayerView& v) {
    if (!drawable(v))
        return;
    const std::vector<PaneScale> sc = scales(v);
    if (v.moving) {
        // Every frame of a drag differs: draw straight, keep nothing.
        paintPanes(canvas, v, sc, nullptr, nullptr);
        // The stored picture or image no longer counts as current, so the first still frame after
        // the drag records again.
        m_key = ~0ull;
        m_sinceBaseAll = true;
        ++m_misses;
        return;
    }
    const float ratio = canvas->getTotalMatrix().getScaleX();
    refresh(v, sc, ratio);
    // Over a base that holds the panes, only what changed since it was composed goes on top.
    if (v.overBase && !m_sinceBaseAll) {
        // An empty rectangle means the base already shows the current panes, and nothing is drawn.
        if (!m_sinceBase.isEmpty())
            blit(canvas, ratio, &m_sinceBase);
        return;
    }
    blit(canvas, ratio, nullptr);
}

} // namespace quorvane
