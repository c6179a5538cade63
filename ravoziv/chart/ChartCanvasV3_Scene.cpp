// The chart's painters: grid and session shading, candles and the forming candle, the price
// series, the scene tail in its fixed order, the cached chrome, the header readout and the
// crosshair with its bar readout card. All draw in logical pixels through the canvas layer.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3Overlays.h"
#include "chart/ChartCanvasV3Series.h"
#include "chart/ChartCandlesPainter.h"
#include "chart/ChartGexData.h"
#include "chart/GammaLadderLayer.h"
#include "chart/GexLevelsLayer.h"
#include "chart/ChartCanvasV3Drawings.h"
#include "chart/ChartCanvasV3FrameCaches.h"
#include "chart/ChartCanvasV3FramePacing.h"
#include "chart/ChartCanvasV3Navigation.h"
#include "chart/ChartCanvasV3Studies.h"
#include "chart/ChartCrosshair.h"
#include "chart/ChartHeaderReadout.h"
#include "chart/VolumeProfileLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartLines.h"
#include "chart/FormingStudySegments.h"

#include "core/DisplayClock.h"
#include "core/Translation.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "core/Logging.h"
#include "market/CryptoSymbols.h"
#include "market/FuturesSymbols.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"
#include "market/SessionTemplate.h"
#include "render/canvas/OnePoolThread.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkPathEffect.h"
#include "render/canvas/SkShader.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/SkTextBlob.h"
#include "render/canvas/skia_text.h"
#include "studies/StudyManager.h"
#include "selftest/FixedClock.h"
#include "market/PriceText.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

namespace quorvane {
namespace {

constexpr uint32_t kSceneLinkSwatches[6] = {0, 0xFFFF6B35, 0xFF22C55E, 0xFFEF4444, 0xFF3B82F6, 0xFFE0479E};

SkColor sceneWithAlpha(uint32_t argb, unsigned a) { return SkColorSetA(argb, a); }

float sceneSnap(float v) { return std::round(v) + 0.5f; }

double sceneNiceStep(double q) {
    const double p = std::pow(10.0, std::floor(std::log10(q)));
    const double m = q / p;
    if (m <= 1)
        return p;
    if (m <= 2)
        return 2 * p;
    if (m <= 2.5)
        return 2.5 * p;
    if (m <= 5)
        return 5 * p;
    return 10 * p;
}

// The price step of the horizontal grid and the axis labels: a nice step snapped to ticks.
double sceneGridStep(double lo, double hi, double tick, int lines) {
    const double raw = (hi - lo) / lines;
    if (!(raw > 0))
        return tick;
    double step = sceneNiceStep(raw);
    if (tick > 0)
        step = std::max(tick, tick * std::round(step / tick));
    return step;
}

int sceneGridLines(float plotHeight) { return std::clamp(int(std::lround(plotHeight / 40.0f)), 3, 24); }

SkFont sceneMono(float size) { return SkFont(monoTypeface(), size); }

const sk_sp<SkPathEffect>& sceneDash44() {
    static const sk_sp<SkPathEffect> effect = [] {
        const SkScalar intervals[] = {4, 4};
        return SkDashPathEffect::Make(intervals, 2, 0);
    }();
    return effect;
}

const sk_sp<SkPathEffect>& sceneDash33() {
    static const sk_sp<SkPathEffect> effect = [] {
        const SkScalar intervals[] = {3, 3};
        return SkDashPathEffect::Make(intervals, 2, 0);
    }();
    return effect;
}

const sk_sp<SkPathEffect>& sceneDash35() {
    static const sk_sp<SkPathEffect> effect = [] {
        const SkScalar intervals[] = {3, 5};
        return SkDashPathEffect::Make(intervals, 2, 0);
    }();
    return effect;
}

} // namespace

int ChartCanvasV3::decimals() const {
    if (!(m_series->tickSize() > 0))
        return 2;
    const int d = tickDecimals(m_series->tickSize());
    return d < 0 ? 8 : d;
}

// ---------------------------------------------------------------- grid, shading, baseline

void ChartCanvasV3::drawGridBaseline(SkCanvas* canvas) {
    const auto* r = m_series->rows();
    if (!r || m_visibleCount == 0)
        return;
    const CoordinateMapper m = mapperFor(m_viewport, m_shownPriceLo, m_shownPriceHi);
    const float spacing = m.barWidth;
    const uint64_t last = m_visibleFirst + m_visibleCount - 1;

    if (m_visibleCount > 1) {
        int64_t u = 0;
        const uint64_t pairs = std::min<uint64_t>(m_visibleCount, 512) - 1;
        for (uint64_t i = 0; i < pairs; ++i) {
            const int64_t a = Series::rowTimeMs(r[m_visibleFirst + i].time) / 1000;
            const int64_t b = Series::rowTimeMs(r[m_visibleFirst + i + 1].time) / 1000;
            const int64_t d = b - a;
            if (d > 0 && (u == 0 || d < u))
                u = d;
        }
        if (u >= 1 && u <= 82799) {
            if (!m_frameCaches->shadeValid || m_frameCaches->shadeSignature != m_themeSignature) {
                uint32_t color = sceneWithAlpha(m_theme.fgDimmed, m_theme.ethShadeAlpha);
                if (sk_sp<SkSurface> s = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(1, 1))) {
                    SkCanvas* c = s->getCanvas();
                    c->clear(m_theme.bg);
                    c->drawRect(SkRect::MakeWH(1, 1), SkPaint(color));
                    s->endPainting();
                    const QImage img = s->makeImageSnapshot()->qimage();
                    color = 0xFF000000u | (img.pixel(0, 0) & 0x00FFFFFFu);
                }
                m_frameCaches->shadeColor = color;
                m_frameCaches->shadeSignature = m_themeSignature;
                m_frameCaches->shadeValid = true;
            }
            const SessionClock clock(m_series->sessionTemplate() ? m_series->sessionTemplate()
                                                                 : sessionTemplateForSymbol(m_symbol));
            SkPaint shade(m_frameCaches->shadeColor);
            const auto fillRun = [&](uint64_t a, uint64_t b) {
                float x0 = m.xForRow(double(a)) - spacing / 2;
                float x1 = m.xForRow(double(b)) + spacing / 2;
                x0 = std::max(x0, m.plotLeft);
                x1 = std::min(x1, m.plotLeft + m_plotWidth);
                if (x1 > x0)
                    canvas->drawRect(SkRect::MakeLTRB(x0, m_plotTop, x1, m_plotTop + m_plotHeight), shade);
            };
            int64_t runStart = -1;
            for (uint64_t i = m_visibleFirst; i <= last; ++i) {
                const bool in = clock.inRegularSession(r[i].time);
                if (!in && runStart < 0)
                    runStart = int64_t(i);
                if (in && runStart >= 0) {
                    fillRun(uint64_t(runStart), i - 1);
                    runStart = -1;
                }
            }
            if (runStart >= 0)
                fillRun(uint64_t(runStart), last);
        }
    }

    SkPaint grid(m_theme.gridMinor);
    grid.setStyle(SkPaint::kStroke_Style);
    grid.setStrokeWidth(1);
    const double lo = m_shownPriceLo, hi = m_shownPriceHi;
    const int n = sceneGridLines(m_plotHeight);
    const double base = m_percentBase;
    const float right = m_plotLeft + m_plotWidth;
    if ((m_priceScaleMode == PriceScaleMode::Percent || m_priceScaleMode == PriceScaleMode::Indexed) && base > 0) {
        const bool pct = m_priceScaleMode == PriceScaleMode::Percent;
        const double lo2 = (lo / base - (pct ? 1 : 0)) * 100, hi2 = (hi / base - (pct ? 1 : 0)) * 100;
        const double raw = (hi2 - lo2) / n;
        double step = raw > 0 ? sceneNiceStep(raw) : 0;
        step = std::max(step, pct ? 0.01 : 0.1);
        // Counted, as below: far from the base a step under the value's precision never moves it.
        int guard = 0;
        for (double v = std::ceil(lo2 / step) * step; v <= hi2 && guard < 400; v += step, ++guard) {
            const double price = pct ? base * (v / 100 + 1) : base * v / 100;
            const float y = sceneSnap(m.priceToY(price));
            chartHorizontalLine(canvas, m_plotLeft, right, y, grid);
        }
    } else {
        const double step = sceneGridStep(lo, hi, m_series->tickSize(), n);
        if (step > 0) {
            int guard = 0;
            for (double v = std::ceil(lo / step) * step; v <= hi && guard < 400; v += step, ++guard) {
                const float y = sceneSnap(m.priceToY(v));
                chartHorizontalLine(canvas, m_plotLeft, right, y, grid);
            }
        }
    }
    if (m_visibleCount > 1 && spacing > 0) {
        const uint64_t k = uint64_t(std::max(1L, std::lround(92.0f / std::max(spacing, 1.0f))));
        for (uint64_t i = (m_visibleFirst + k - 1) / k * k; i <= last; i += k) {
            const float x = sceneSnap(m.xForRow(double(i)));
            if (x < m_plotLeft || x > right)
                continue;
            chartVerticalLine(canvas, x, m_plotTop, m_plotTop + m_plotHeight, grid);
        }
    }
    const uint64_t count = m_series->rowCount();
    const double prev = count >= 2 ? r[count - 2].ha_close : r[0].ha_close;
    if (prev > lo && prev < hi) {
        SkPaint line(sceneWithAlpha(m_theme.fgDimmed, 0x80));
        line.setStyle(SkPaint::kStroke_Style);
        line.setStrokeWidth(1);
        const float y = sceneSnap(m.priceToY(prev));
        chartHorizontalLine(canvas, m_plotLeft, right, y, line);
    }
}

// ---------------------------------------------------------------- candles

ChartCandleInputs ChartCanvasV3::candleInputs() const {
    ChartCandleInputs in;
    in.rows = m_series->rows();
    in.rowCount = m_series->rowCount();
    in.visibleFirst = m_visibleFirst;
    in.visibleCount = m_visibleCount;
    in.plotLeft = m_plotLeft;
    in.plotTop = m_plotTop;
    in.plotWidth = m_plotWidth;
    in.plotHeight = m_plotHeight;
    in.barWidth = m_effectiveBarWidth;
    in.series = ChartCandleInputs::Series(int(m_series->chartType()));
    in.haValues = !m_series->realFamily();
    in.haColour = m_series->candleStyle() == CandlesHaColor;
    in.climaxBodies = m_series->candleStyle() == ClimaxBodies;
    in.inverted = m_priceScaleInverted;
    in.theme = &m_theme;
    in.lastTradePrice = m_series->liveBar().lastTradePrice();
    in.foldGate = m_series->liveBar().foldGate();
    in.forming = &m_series->liveBar().formingBar();
    return in;
}

// ---------------------------------------------------------------- scene tail

// The tail up to and including the drawn-level pass. On the on-screen raster the result is kept:
// the pass paints every drawing, which costs far more than a frame, while a crosshair move
// changes nothing it draws.
void ChartCanvasV3::drawSceneTailToLevels(SkCanvas* canvas) {
    if (m_visibleCount > 0 && m_plotWidth > 1) {
        canvas->save();
        canvas->clipRect(SkRect::MakeXYWH(m_plotLeft, m_plotTop, m_plotWidth, m_plotHeight));
        if (m_scrollShiftPx != 0)
            canvas->translate(float(m_scrollShiftPx), 0);
        ChartCandlesPainter::paintFormingCandle(canvas, mapperFor(m_viewport, m_shownPriceLo, m_shownPriceHi),
                                                candleInputs());
        m_overlays->paintLayers(ChartPass::FormingCandle, canvas);
        if (m_studies->any()) {
            const CoordinateMapper m = mapperFor(m_viewport, m_shownPriceLo, m_shownPriceHi);
            FormingStudySegments::Frame frame;
            frame.mapper = &m;
            frame.visibleFirst = m_visibleFirst;
            frame.visibleCount = m_visibleCount;
            frame.barWidth = m_effectiveBarWidth;
            frame.barCount = m_series->rowCount();
            FormingStudySegments::paint(canvas, frame, m_studies->studyManager()->overlays());
        }
        m_overlays->paintLayers(ChartPass::FormingStudySegments, canvas);
        canvas->restore();
    }
    m_overlays->feedPaperTrading();
    m_overlays->paintLayers(ChartPass::PaperTrading, canvas);
    m_overlays->paintLayers(ChartPass::GhostFills, canvas);
    m_overlays->paintLayers(ChartPass::GhostEvents, canvas);
    m_overlays->paintLayers(ChartPass::FilingEvents, canvas);
    m_overlays->paintLayers(ChartPass::TradeOverlay, canvas);
    m_drawings->paintPass(canvas);
    m_overlays->paintLayers(ChartPass::Levels, canvas);
    m_drawings->keepLevelsSnapshot(m_frameCaches->tailOnRaster ? m_rasterSurface.get() : nullptr);
}

void ChartCanvasV3::drawSceneTail(SkCanvas* canvas) {
    if (!m_tailFromLevels)
        drawSceneTailToLevels(canvas);
    // The passes below belong to their own subsystems and are added at their marks, in this
    // order; the data they draw is already held and keyed here (the setters of
    // ChartCanvasV3_Overlays.cpp), so a pass only has to draw it.
    // [pass] marquee selection box, while a marquee drag runs
    const CoordinateMapper shown = mapperFor(m_viewport, m_shownPriceLo, m_shownPriceHi);
    GammaLadderLayer& ladder = m_overlays->gammaLadder();
    ladder.paintLaneCaption(canvas);
    m_overlays->paintLayers(ChartPass::GammaLaneCaption, canvas);
    if (m_visibleCount > 0 && m_plotWidth > 1) {
        ladder.paintTopDiamonds(canvas, shown);
        m_overlays->paintLayers(ChartPass::GammaTopDiamonds, canvas);
        ladder.paintMagnetChevrons(canvas, shown);
        m_overlays->paintLayers(ChartPass::GammaMagnetChevrons, canvas);
    }
    if (m_overlays->gexData().levelsEnabled())
        m_overlays->gexLevelsLayer().paint(canvas, shown);
    m_overlays->paintLayers(ChartPass::GexLevels, canvas);
    m_overlays->feedCornerNotices();
    m_overlays->paintLayers(ChartPass::SessionStats, canvas);
    m_overlays->paintLayers(ChartPass::PriceLimits, canvas);
    m_overlays->feedCompare();
    m_overlays->paintLayers(ChartPass::CompareOverlay, canvas);
    m_overlays->placeEconCountdown();
    m_overlays->paintLayers(ChartPass::EconFlags, canvas);

    m_overlays->feedTapeAhead();
    m_overlays->paintLayers(ChartPass::TapeAhead, canvas);
    m_studies->renderSubpaneStudies(canvas);
    m_overlays->paintLayers(ChartPass::CompareSpreadPane, canvas);
    SkPaint spine(m_theme.axisSpine);
    spine.setStyle(SkPaint::kStroke_Style);
    spine.setStrokeWidth(1);
    const float sx = std::round(m_plotLeft + m_plotWidth) + 0.5f;
    chartVerticalLine(canvas, sx, m_plotTop, m_plotTop + m_plotHeight, spine);
    m_overlays->paintLayers(ChartPass::AxisSpine, canvas);
    drawChromeLayer(canvas);
    m_overlays->paintLayers(ChartPass::Chrome, canvas);
    if (m_visibleCount > 0 && m_plotWidth > 1)
        drawDynamicOverlay(canvas);
    m_overlays->paintLayers(ChartPass::DynamicOverlay, canvas);
    m_studies->renderStudyLegends(canvas);
}

// ---------------------------------------------------------------- chrome

void ChartCanvasV3::drawChromeLayer(SkCanvas* canvas) {
    const uint64_t key = computeChromeKey();
    if (key != m_frameCaches->chromeKey) {
        ++m_framePacing->perf.chromeMiss;
        m_frameCaches->chromeKey = key;
        m_frameCaches->chromeImage.reset();
        drawChrome(canvas);
        return;
    }
    if (!m_frameCaches->chromeImage)
        m_frameCaches->rebuildChromeImage();
    if (!m_frameCaches->chromeImage) {
        ++m_framePacing->perf.chromeMiss;
        drawChrome(canvas);
        return;
    }
    ++m_framePacing->perf.chromeHit;
    const float r = float(devicePixelRatioF());
    const SkISize base = canvas->getBaseLayerSize();
    const float dev = m_canvasWidth > 0 ? float(base.width()) / float(m_canvasWidth) : r;
    canvas->save();
    canvas->resetMatrix();
    // The image is made at the widget's device ratio; a canvas of another scale (an export)
    // gets it scaled to fit.
    if (std::abs(dev - r) > 1e-3f)
        canvas->scale(dev / r, dev / r);
    if (m_visibleCount > 0 && m_plotWidth > 1) {
        // Only the bands the chrome draws in: the top, the price gutter, the time axis and the
        // left rim, copied as four rectangles that do not overlap (a path clip of their union
        // would blend the image span by span).
        const float W = std::ceil(r * width()), H = std::ceil(r * height());
        const float top = std::min(std::ceil(47 * r), H), bottom = std::max(H - std::ceil(22 * r), top);
        const float gutter = std::max(0.0f, W - std::ceil(136 * r)), rim = std::min(std::ceil(r), gutter);
        SkRect bands[5] = {SkRect::MakeLTRB(0, 0, W, top), SkRect::MakeLTRB(0, bottom, W, H),
                           SkRect::MakeLTRB(gutter, top, W, bottom), SkRect::MakeLTRB(0, top, rim, bottom),
                           SkRect::MakeEmpty()};
        // The chrome also paints inside the plot: the study overlays that follow the prices over
        // the whole of it, the Trend Architect table in its corner. Left out of the copy, they
        // would show only on the frames that redraw the chrome and vanish on every other.
        const SkRect inner = SkRect::MakeLTRB(rim, top, gutter, bottom);
        if (m_studies->hasViewportAnchoredChromeStudy(true)) {
            bands[4] = inner;
        } else if (!m_studies->trendPanelRect().isEmpty()) {
            const QRectF t = m_studies->trendPanelRect().adjusted(-1, -1, 1, 1);
            bands[4] = SkRect::MakeLTRB(std::floor(r * float(t.left())), std::floor(r * float(t.top())),
                                        std::ceil(r * float(t.right())), std::ceil(r * float(t.bottom())));
            if (!bands[4].intersect(inner))
                bands[4] = SkRect::MakeEmpty();
        }
        for (const SkRect& band : bands)
            if (!band.isEmpty())
                canvas->drawImageRect(m_frameCaches->chromeImage.get(), band, band, SkSamplingOptions(), nullptr,
                                      SkCanvas::kStrict_SrcRectConstraint);
    } else {
        canvas->drawImage(m_frameCaches->chromeImage, 0, 0);
    }
    canvas->restore();
}

void ChartCanvasV3::drawChrome(SkCanvas* canvas) {
    const float W = float(width()), H = float(height());
    const bool ready = m_visibleCount > 0 && m_plotWidth > 1;
    canvas->drawRect(SkRect::MakeLTRB(0, 0, W, 24), SkPaint(m_theme.bgPanel));
    SkPaint rule(m_theme.borderStrong);
    rule.setStyle(SkPaint::kStroke_Style);
    rule.setStrokeWidth(1);
    canvas->drawLine(0, 24.5f, W, 24.5f, rule);
    if (linkGroup > 0 && linkGroup <= 5)
        canvas->drawRect(SkRect::MakeLTRB(W - 14, 5, W - 8, 11), SkPaint(kSceneLinkSwatches[linkGroup]));
    if (m_active) {
        SkPaint focus(m_theme.accent);
        focus.setStyle(SkPaint::kStroke_Style);
        focus.setStrokeWidth(1);
        canvas->drawRect(SkRect::MakeLTRB(0.5f, 0.5f, W - 0.5f, H - 0.5f), focus);
    }
    if (ready) {
        drawStaticOverlay(canvas);
        return;
    }
    m_headerRightEdge = 0;
    m_drawings->clearToolbarEdges();
    const SkFont font = sceneMono(14);
    const QByteArray text = tr_("AWAITING TICK DATA").toUtf8();
    SkPaint ink(m_theme.fgMuted);
    ink.setAntiAlias(true);
    drawCachedText(canvas, text.constData(),
                   W * 0.5f - measureAscii(font, text.constData(), size_t(text.size())) * 0.5f, H * 0.5f, font, ink);
}

// What changes only with the view, the data or the settings, painted into the cached chrome:
// the header line with the market's session state, the view hint and the price-axis labels on
// the grid's steps (the labels and the grid lines coincide).
void ChartCanvasV3::drawStaticOverlay(SkCanvas* canvas) {
    const auto* r = m_series->rows();
    const uint64_t count = m_series->rowCount();
    if (!r || m_visibleCount == 0 || !(m_plotWidth > 1))
        return;
    const float W = float(width()), H = float(height());
    const SkFont header = sceneMono(12), small = sceneMono(10);

    const QString shown = m_overlays->displaySymbol().isEmpty() ? m_symbol : m_overlays->displaySymbol();
    const QByteArray symbolText = shown.toUpper().toUtf8();
    const QByteArray tfText = m_timeframe.toUpper().toUtf8();
    const int64_t fixed = fixedNowMsRef();
    const int64_t nowSec = (fixed != 0 ? fixed : m_series->nowMs()) / 1000;
    // A film tells the session of the minute it replays, not of today.
    const int64_t lastRowSec = Series::rowTimeMs(r[count - 1].time) / 1000;
    const int64_t at = m_series->isFilmMode() ? lastRowSec : std::max(lastRowSec, nowSec);
    char line[160];
    const QByteArray sessionText = tr_(ChartHeaderReadout::headerSessionState(shown, at)).toUtf8();
    std::snprintf(line, sizeof line, "%s   \xC2\xB7   %s   \xC2\xB7   %s", symbolText.constData(), tfText.constData(),
                  sessionText.constData());
    SkPaint ink(m_theme.fg);
    ink.setAntiAlias(true);
    drawCachedText(canvas, line, 8, 17, header, ink);
    const float lineWidth = header.measureText(line, std::strlen(line), SkTextEncoding::kUTF8);
    m_symbolHitRect = QRectF(
        8, 3, double(header.measureText(symbolText.constData(), size_t(symbolText.size()), SkTextEncoding::kUTF8)) + 6,
        18);
    m_headerRightEdge = lineWidth + 8 + 18;

    m_hintLeftEdge = W;
    if (H >= 300 && W >= 420) {
        const QByteArray hint =
            tr_("VIEW %1/%2   \u00B7   WHEEL ZOOM \u00B7 DRAG SCROLL").arg(m_visibleCount).arg(count).toUtf8();
        const float hintWidth = small.measureText(hint.constData(), size_t(hint.size()), SkTextEncoding::kUTF8);
        static const char kSample[] = "188888.88  +1888.88 (+88.88%)";
        const float sample = measureAscii(small, kSample, sizeof kSample - 1);
        if (sample + 12 + m_headerRightEdge <= W - hintWidth - 8) {
            SkPaint dim(m_theme.fgDimmed);
            dim.setAntiAlias(true);
            drawCachedText(canvas, hint.constData(), W - hintWidth - 8, 17, small, dim);
            m_hintLeftEdge = W - hintWidth - 8;
        }
    }

    m_drawings->drawToolbarStrip(canvas);
    m_studies->drawStudyOverlays(canvas);

    // Price-axis labels, right-aligned in the gutter, at exactly the grid's prices.
    const CoordinateMapper m = mapperFor(m_viewport, m_shownPriceLo, m_shownPriceHi);
    SkPaint label(m_theme.fgMuted);
    label.setAntiAlias(true);
    char buf[48];
    const auto put = [&](double price) {
        const float y = m.priceToY(price);
        if (y < m_plotTop + 6 || y > m_plotTop + m_plotHeight - 2)
            return;
        drawCachedText(canvas, buf, W - 6 - measureAscii(small, buf, std::strlen(buf)), y + 3.5f, small, label);
    };
    const double lo = m_shownPriceLo, hi = m_shownPriceHi, base = m_percentBase;
    const int n = sceneGridLines(m_plotHeight);
    if ((m_priceScaleMode == PriceScaleMode::Percent || m_priceScaleMode == PriceScaleMode::Indexed) && base > 0) {
        const bool pct = m_priceScaleMode == PriceScaleMode::Percent;
        const double lo2 = (lo / base - (pct ? 1 : 0)) * 100, hi2 = (hi / base - (pct ? 1 : 0)) * 100;
        const double raw = (hi2 - lo2) / n;
        double step = raw > 0 ? sceneNiceStep(raw) : 0;
        step = std::max(step, pct ? 0.01 : 0.1);
        // Counted, as below: far from the base a step under the value's precision never moves it.
        int guard = 0;
        for (double v = std::ceil(lo2 / step) * step; v <= hi2 && guard < 400; v += step, ++guard) {
            if (pct)
                std::snprintf(buf, sizeof buf, "%+.2f%%", v);
            else
                std::snprintf(buf, sizeof buf, "%.1f", v);
            put(pct ? base * (v / 100 + 1) : base * v / 100);
        }
        return;
    }
    const double step = sceneGridStep(lo, hi, m_series->tickSize(), n);
    const int d = decimals();
    if (step > 0) {
        int guard = 0;
        for (double v = std::ceil(lo / step) * step; v <= hi && guard < 400; v += step, ++guard) {
            std::snprintf(buf, sizeof buf, "%.*f", d, v);
            put(v);
        }
    }
}

// ---------------------------------------------------------------- header readout and text cache

// ---------------------------------------------------------------- dynamic overlay

void ChartCanvasV3::drawDynamicOverlay(SkCanvas* canvas) {
    const auto* r = m_series->rows();
    const uint64_t count = m_series->rowCount();
    m_liveEdgeRect = QRectF();
    if (!r || count == 0 || m_visibleCount == 0 || !(m_plotWidth > 1))
        return;
    m_series->noteFirstCandlePainted();
    {
        ChartHeaderInputs in;
        in.rows = r;
        in.rowCount = count;
        in.visibleFirst = m_visibleFirst;
        in.lastTradePrice = m_series->liveBar().lastTradePrice();
        in.decimals = decimals();
        in.headerRightEdge = m_headerRightEdge;
        in.hintLeftEdge = m_hintLeftEdge;
        in.width = width();
        in.nowMs = m_series->nowMs();
        in.bucketCurrent = m_series->lastBarBucketIsCurrent();
        in.filmMode = m_series->isFilmMode();
        in.tfDurationMs = m_series->tfDurationMs();
        in.loading = m_series->isLoading();
        in.loadStartMs = m_series->loadStartMs();
        in.timeframe = m_timeframe;
        in.lastBarEndMs = m_series->lastBarEndMs();
        in.theme = &m_theme;
        ChartHeaderReadout::paint(canvas, in, m_text);
    }
    const CoordinateMapper m = mapperFor(m_viewport, m_shownPriceLo, m_shownPriceHi);
    const float W = float(width()), H = float(height());
    const float plotBottom = m_plotTop + m_plotHeight;
    const int d = decimals();
    const SkFont font = sceneMono(10);
    char buf[64];

    // The last price: a dashed line across the plot and its pill on the axis.
    const double p =
        m_series->liveBar().lastTradePrice() > 0 ? m_series->liveBar().lastTradePrice() : r[count - 1].ha_close;
    const double ref = count >= 2 ? r[count - 2].ha_close : r[count - 1].ha_open;
    {
        SkPaint line(sceneWithAlpha(m_theme.accent, 0xCC));
        line.setStyle(SkPaint::kStroke_Style);
        line.setStrokeWidth(1);
        line.setPathEffect(sceneDash33());
        const float y = std::clamp(m.priceToY(p), m_plotTop + 1, plotBottom - 1);
        chartHorizontalLine(canvas, m_plotLeft, m_plotLeft + m_plotWidth, y, line, 6);
    }
    {
        // The last price, and the visible volume profile's point of control when that pass set
        // one; upper pill first, and a pill below another is pushed down so they never overlap.
        struct Pill {
            double price;
            uint32_t color;
            float y;
        };
        Pill pills[2] = {{p, p >= ref ? m_theme.up : m_theme.down, m.priceToY(p)}, {}};
        int pillCount = 1;
        if (const double poc = m_overlays->profileSwitches().visiblePocPrice(); poc > 0)
            pills[pillCount++] = {poc, m_theme.accent, m.priceToY(poc)};
        if (pillCount == 2 && pills[1].y < pills[0].y)
            std::swap(pills[0], pills[1]);
        float limit = -1e9f;
        SkPaint ink(m_theme.fg);
        ink.setAntiAlias(true);
        for (int i = 0; i < pillCount; ++i) {
            const float c0 = std::clamp(pills[i].y, m_plotTop + 8, plotBottom - 8);
            const float c = c0 - 8 < limit + 1 ? limit + 1 + 8 : c0;
            limit = c + 8;
            SkPaint pill(pills[i].color);
            pill.setAntiAlias(true);
            canvas->drawRect(SkRect::MakeLTRB(W - 64, c - 8, W, c + 8), pill);
            std::snprintf(buf, sizeof buf, "%.*f", d, pills[i].price);
            const ChartShapedText::ShapedText& text = m_text.shaped(font, 0, buf);
            if (text.blob)
                canvas->drawTextBlob(text.blob, std::max(W - 64 + 3, W - 64 + (64 - text.width) / 2), c + 3.5f, ink);
        }
    }

    // Seven time labels along the axis; a label on a new day carries the date. On a narrow
    // chart the seven do not fit: a label that would come closer than a small gap to the one
    // drawn before it is left out, so no two labels ever touch.
    {
        SkPaint ink(m_theme.fgMuted);
        ink.setAntiAlias(true);
        const bool english = currentLocale() == QLatin1String("en");
        const uint64_t n = m_visibleCount;
        int previousDay = -1;
        float previousRight = -1e9f;
        bool first = true;
        m_timeLabelSpans.clear();
        for (int i = 0; i <= 6; ++i) {
            const uint64_t idx =
                m_visibleFirst + std::min<uint64_t>(n - 1, uint64_t(std::llround(double(i) / 6.0 * double(n - 1))));
            const long sec = long(Series::rowTimeMs(r[idx].time) / 1000);
            std::tm tm{};
            displayTm(sec, &tm);
            const int day = tm.tm_yday + 1000 * tm.tm_year;
            const QDate date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
            QByteArray text;
            if (m_series->tfDurationMs() > 86399999) {
                if (english) {
                    std::strftime(buf, sizeof buf, "%b %d", &tm);
                    text = buf;
                } else {
                    text = uiDate(date, QStringLiteral("MMM dd")).toUtf8();
                }
            } else if (first || day == previousDay || m_overlays->datesHidden()) {
                std::snprintf(buf, sizeof buf, "%02d:%02d", tm.tm_hour, tm.tm_min);
                text = buf;
            } else if (english) {
                std::strftime(buf, sizeof buf, "%b %d %H:%M", &tm);
                text = buf;
            } else {
                std::snprintf(buf, sizeof buf, " %02d:%02d", tm.tm_hour, tm.tm_min);
                text = uiDate(date, QStringLiteral("MMM dd")).toUtf8() + buf;
            }
            const ChartShapedText::ShapedText& shaped = m_text.shaped(font, 0, text.constData());
            if (!shaped.blob)
                continue;
            const float cx = m.xForRow(double(idx));
            const float x = std::clamp(cx - shaped.width / 2, m_plotLeft,
                                       std::max(m_plotLeft, m_plotLeft + m_plotWidth - shaped.width));
            if (x < previousRight + kTimeLabelGap)
                continue;
            canvas->drawTextBlob(shaped.blob, x, H - 9, ink);
            m_timeLabelSpans.append(QPair<float, float>(x, x + shaped.width));
            previousRight = x + shaped.width;
            previousDay = day;
            first = false;
        }
    }

    if (pointerInPlot()) {
        ChartCrosshairInputs in;
        in.pointerX = m_mouse.x();
        in.pointerY = m_mouse.y();
        in.width = width();
        in.canvasWidth = m_canvasWidth;
        in.devicePixelRatio = float(devicePixelRatioF());
        in.mapper = &m;
        in.plotLeft = m_plotLeft;
        in.plotTop = m_plotTop;
        in.plotWidth = m_plotWidth;
        in.plotHeight = m_plotHeight;
        in.visibleFirst = m_visibleFirst;
        in.visibleCount = m_visibleCount;
        in.rows = r;
        in.rowCount = count;
        in.decimals = d;
        in.percentScale = m_priceScaleMode == PriceScaleMode::Percent;
        in.indexedScale = m_priceScaleMode == PriceScaleMode::Indexed;
        in.percentBase = m_percentBase;
        in.tfDurationMs = m_series->tfDurationMs();
        in.datesHidden = m_overlays->datesHidden();
        in.realFamily = m_series->realFamily();
        in.forming = &m_series->liveBar().formingBar();
        in.theme = &m_theme;
        in.themeSignature = m_themeSignature;
        m_crosshair->paint(canvas, in, m_text);
    }

    // A crosshair linked from another chart, by its fraction of the plot or by its time.
    SkPaint linked(sceneWithAlpha(m_theme.accent, 0x70));
    linked.setStyle(SkPaint::kStroke_Style);
    linked.setStrokeWidth(1);
    linked.setPathEffect(sceneDash35());
    const bool externalTime = m_externalCrosshairMs != std::numeric_limits<int64_t>::min();
    if (m_crosshairFraction >= 0 && !externalTime) {
        const float x = m_plotLeft + float(m_crosshairFraction) * m_plotWidth;
        chartVerticalLine(canvas, x, m_plotTop, plotBottom, linked, 8);
    }
    float ex = 0;
    if (externalTime && m_mouse.x() < 0 && externalTimeToX(m_externalCrosshairMs, m, ex)) {
        ex = std::clamp(ex, m_plotLeft, m_plotLeft + m_plotWidth);
        chartVerticalLine(canvas, ex, m_plotTop, plotBottom, linked, 8);
    }

    // The way back to the newest bars while they are out of view.
    if (m_visibleFirst + m_visibleCount < count) {
        static const QByteArray arrow = QByteArrayLiteral(" \xE2\x80\xBA");
        const QByteArray text = tr_("LIVE").toUtf8() + arrow;
        const ChartShapedText::ShapedText& shaped = m_text.shaped(sceneMono(9), 1, text.constData());
        const float bw = shaped.width + 14;
        const float left = m_plotLeft + m_plotWidth - bw - 8, top = plotBottom - 24;
        const SkRect box = SkRect::MakeXYWH(left, top, bw, 16);
        SkPaint fill(sceneWithAlpha(m_theme.accent, 0x30));
        fill.setAntiAlias(true);
        canvas->drawRect(box, fill);
        SkPaint rim(sceneWithAlpha(m_theme.accent, 0xA0));
        rim.setAntiAlias(true);
        rim.setStyle(SkPaint::kStroke_Style);
        rim.setStrokeWidth(0);
        canvas->drawRect(box, rim);
        if (shaped.blob) {
            SkPaint ink(m_theme.accent);
            ink.setAntiAlias(true);
            canvas->drawTextBlob(shaped.blob, left + 7, top + 11, ink);
        }
        m_liveEdgeRect = QRectF(left, top, bw, 16);
    }
}

} // namespace quorvane
