// The chart's scene (ChartCanvasV3Scene): the candles' inputs, the scene tail as two runs of the
// layer list, the cached chrome, the header readout and the crosshair with its bar readout card.
// All draw in logical pixels through the canvas layer.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3Overlays.h"
#include "chart/ChartCanvasV3Scene.h"
#include "chart/ChartCanvasV3Surface.h"
#include "chart/ChartCanvasV3View.h"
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
#include "chart/ChartGridLayer.h"
#include "chart/ChartHeaderReadout.h"
#include "chart/VolumeProfileLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartLines.h"
#include "chart/FormingStudySegments.h"

#include "core/DisplayClock.h"
#include "core/Translation.h"
#include "core/numtext.h"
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

SkFont sceneMono(float size) { return SkFont(monoTypeface(), size); }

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

ChartCanvasV3::Scene::Scene(ChartCanvasV3& chart) : m_chart(chart) {}

int ChartCanvasV3::decimals() const {
    if (!(m_series->tickSize() > 0))
        return 2;
    const int d = tickDecimals(m_series->tickSize());
    return d < 0 ? 8 : d;
}

// ---------------------------------------------------------------- candles

ChartCandleInputs ChartCanvasV3::candleInputs() const {
    ChartCandleInputs in;
    in.rows = m_series->rows();
    in.rowCount = m_series->rowCount();
    in.visibleFirst = m_view->visibleFirst;
    in.visibleCount = m_view->visibleCount;
    in.plotLeft = m_view->plotLeft;
    in.plotTop = m_view->plotTop;
    in.plotWidth = m_view->plotWidth;
    in.plotHeight = m_view->plotHeight;
    in.barWidth = m_view->effectiveBarWidth;
    in.series = ChartCandleInputs::Series(int(m_series->chartType()));
    in.haValues = !m_series->realFamily();
    in.haColour = m_series->candleStyle() == CandlesHaColor;
    in.climaxBodies = m_series->candleStyle() == ClimaxBodies;
    in.inverted = m_view->priceScaleInverted;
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
void ChartCanvasV3::Scene::drawSceneTailToLevels(SkCanvas* canvas) {
    m_chart.m_overlays->feedTailToLevels();
    m_chart.m_overlays->paintLayers(ChartPass::FormingCandle, ChartPass::Levels, canvas);
    m_chart.m_drawings->keepLevelsSnapshot(m_chart.m_frameCaches->tailOnRaster ? m_chart.m_surface->rasterSurface.get()
                                                                               : nullptr);
}

// The rest of the tail, every pass a layer of the list in its order: the gamma marks and levels,
// the corner boxes, compare, the calendar, the panes, the spine, the chrome, the live readouts,
// the legends and the timing box.
void ChartCanvasV3::Scene::drawSceneTail(SkCanvas* canvas) {
    if (!m_chart.m_surface->tailFromLevels)
        drawSceneTailToLevels(canvas);
    m_chart.m_overlays->feedTail();
    m_chart.m_overlays->paintLayers(ChartPass::GammaLaneCaption, ChartPass::PerfHud, canvas);
}

// ---------------------------------------------------------------- chrome

void ChartCanvasV3::Scene::drawChromeLayer(SkCanvas* canvas) {
    const uint64_t key = computeChromeKey();
    if (key != m_chart.m_frameCaches->chromeKey) {
        ++m_chart.m_framePacing->perf.chromeMiss;
        m_chart.m_frameCaches->chromeKey = key;
        m_chart.m_frameCaches->chromeImage.reset();
        drawChrome(canvas);
        return;
    }
    if (!m_chart.m_frameCaches->chromeImage)
        m_chart.m_frameCaches->rebuildChromeImage();
    if (!m_chart.m_frameCaches->chromeImage) {
        ++m_chart.m_framePacing->perf.chromeMiss;
        drawChrome(canvas);
        return;
    }
    ++m_chart.m_framePacing->perf.chromeHit;
    const float r = float(m_chart.devicePixelRatioF());
    const SkISize base = canvas->getBaseLayerSize();
    const float dev =
        m_chart.m_surface->canvasWidth > 0 ? float(base.width()) / float(m_chart.m_surface->canvasWidth) : r;
    canvas->save();
    canvas->resetMatrix();
    // The image is made at the widget's device ratio; a canvas of another scale (an export)
    // gets it scaled to fit.
    if (std::abs(dev - r) > 1e-3f)
        canvas->scale(dev / r, dev / r);
    if (m_chart.m_view->visibleCount > 0 && m_chart.m_view->plotWidth > 1) {
        // Only the bands the chrome draws in: the top, the price gutter, the time axis and the
        // left rim, copied as four rectangles that do not overlap (a path clip of their union
        // would blend the image span by span).
        const float W = std::ceil(r * m_chart.width()), H = std::ceil(r * m_chart.height());
        const float top = std::min(std::ceil(47 * r), H), bottom = std::max(H - std::ceil(22 * r), top);
        const float gutter = std::max(0.0f, W - std::ceil(136 * r)), rim = std::min(std::ceil(r), gutter);
        SkRect bands[5] = {SkRect::MakeLTRB(0, 0, W, top), SkRect::MakeLTRB(0, bottom, W, H),
                           SkRect::MakeLTRB(gutter, top, W, bottom), SkRect::MakeLTRB(0, top, rim, bottom),
                           SkRect::MakeEmpty()};
        // The chrome also paints inside the plot: the study overlays that follow the prices over
        // the whole of it, the Trend Architect table in its corner. Left out of the copy, they
        // would show only on the frames that redraw the chrome and vanish on every other.
        const SkRect inner = SkRect::MakeLTRB(rim, top, gutter, bottom);
        if (m_chart.m_studies->hasViewportAnchoredChromeStudy(true)) {
            bands[4] = inner;
        } else if (!m_chart.m_studies->trendPanelRect().isEmpty()) {
            const QRectF t = m_chart.m_studies->trendPanelRect().adjusted(-1, -1, 1, 1);
            bands[4] = SkRect::MakeLTRB(std::floor(r * float(t.left())), std::floor(r * float(t.top())),
                                        std::ceil(r * float(t.right())), std::ceil(r * float(t.bottom())));
            if (!bands[4].intersect(inner))
                bands[4] = SkRect::MakeEmpty();
        }
        for (const SkRect& band : bands)
            if (!band.isEmpty())
                canvas->drawImageRect(m_chart.m_frameCaches->chromeImage.get(), band, band, SkSamplingOptions(),
                                      nullptr, SkCanvas::kStrict_SrcRectConstraint);
    } else {
        canvas->drawImage(m_chart.m_frameCaches->chromeImage, 0, 0);
    }
    canvas->restore();
}

void ChartCanvasV3::Scene::drawChrome(SkCanvas* canvas) {
    const float W = float(m_chart.width()), H = float(m_chart.height());
    const bool ready = m_chart.m_view->visibleCount > 0 && m_chart.m_view->plotWidth > 1;
    canvas->drawRect(SkRect::MakeLTRB(0, 0, W, 24), SkPaint(m_chart.m_theme.bgPanel));
    SkPaint rule(m_chart.m_theme.borderStrong);
    rule.setStyle(SkPaint::kStroke_Style);
    rule.setStrokeWidth(1);
    canvas->drawLine(0, 24.5f, W, 24.5f, rule);
    if (m_chart.linkGroup > 0 && m_chart.linkGroup <= 5)
        canvas->drawRect(SkRect::MakeLTRB(W - 14, 5, W - 8, 11), SkPaint(kSceneLinkSwatches[m_chart.linkGroup]));
    if (m_chart.m_active) {
        SkPaint focus(m_chart.m_theme.accent);
        focus.setStyle(SkPaint::kStroke_Style);
        focus.setStrokeWidth(1);
        canvas->drawRect(SkRect::MakeLTRB(0.5f, 0.5f, W - 0.5f, H - 0.5f), focus);
    }
    if (ready) {
        drawStaticOverlay(canvas);
        return;
    }
    headerRightEdge = 0;
    m_chart.m_drawings->clearToolbarEdges();
    const SkFont font = sceneMono(14);
    const QByteArray text = tr_("AWAITING TICK DATA").toUtf8();
    SkPaint ink(m_chart.m_theme.fgMuted);
    ink.setAntiAlias(true);
    drawCachedText(canvas, text.constData(),
                   W * 0.5f - measureAscii(font, text.constData(), size_t(text.size())) * 0.5f, H * 0.5f, font, ink);
}

// What changes only with the view, the data or the settings, painted into the cached chrome:
// the header line with the market's session state, the view hint and the price-axis labels on
// the grid's steps (the labels and the grid lines coincide).
void ChartCanvasV3::Scene::drawStaticOverlay(SkCanvas* canvas) {
    const View& view = *m_chart.m_view;
    const auto* r = m_chart.m_series->rows();
    const uint64_t count = m_chart.m_series->rowCount();
    if (!r || view.visibleCount == 0 || !(view.plotWidth > 1))
        return;
    const float W = float(m_chart.width()), H = float(m_chart.height());
    const SkFont header = sceneMono(12), small = sceneMono(10);

    const QString shown = m_chart.m_overlays->displaySymbol().isEmpty() ? m_chart.m_symbol : m_chart.m_overlays->displaySymbol();
    const QByteArray symbolText = shown.toUpper().toUtf8();
    const QByteArray tfText = m_chart.m_timeframe.toUpper().toUtf8();
    const int64_t fixed = fixedNowMsRef();
    const int64_t nowSec = (fixed != 0 ? fixed : m_chart.m_series->nowMs()) / 1000;
    // A film tells the session of the minute it replays, not of today.
    const int64_t lastRowSec = Series::rowTimeMs(r[count - 1].time) / 1000;
    const int64_t at = m_chart.m_series->isFilmMode() ? lastRowSec : std::max(lastRowSec, nowSec);
    char line[160];
    const QByteArray sessionText = tr_(ChartHeaderReadout::headerSessionState(shown, at)).toUtf8();
    std::snprintf(line, sizeof line, "%s   \xC2\xB7   %s   \xC2\xB7   %s", symbolText.constData(), tfText.constData(),
                  sessionText.constData());
    SkPaint ink(m_chart.m_theme.fg);
    ink.setAntiAlias(true);
    drawCachedText(canvas, line, 8, 17, header, ink);
    const float lineWidth = header.measureText(line, std::strlen(line), SkTextEncoding::kUTF8);
    symbolHitRect = QRectF(
        8, 3, double(header.measureText(symbolText.constData(), size_t(symbolText.size()), SkTextEncoding::kUTF8)) + 6,
        18);
    headerRightEdge = lineWidth + 8 + 18;

    hintLeftEdge = W;
    if (H >= 300 && W >= 420) {
        const QByteArray hint =
            tr_("VIEW %1/%2   \u00B7   WHEEL ZOOM \u00B7 DRAG SCROLL").arg(view.visibleCount).arg(count).toUtf8();
        const float hintWidth = small.measureText(hint.constData(), size_t(hint.size()), SkTextEncoding::kUTF8);
        static const char kSample[] = "188888.88  +1888.88 (+88.88%)";
        const float sample = measureAscii(small, kSample, sizeof kSample - 1);
        if (sample + 12 + headerRightEdge <= W - hintWidth - 8) {
            SkPaint dim(m_chart.m_theme.fgDimmed);
            dim.setAntiAlias(true);
            drawCachedText(canvas, hint.constData(), W - hintWidth - 8, 17, small, dim);
            hintLeftEdge = W - hintWidth - 8;
        }
    }

    m_chart.m_drawings->drawToolbarStrip(canvas);
    m_chart.m_studies->drawStudyOverlays(canvas);

    // Price-axis labels, right-aligned in the gutter, at exactly the grid's prices.
    const CoordinateMapper m = view.mapperFor(view.viewport, view.shownPriceLo, view.shownPriceHi);
    SkPaint label(m_chart.m_theme.fgMuted);
    label.setAntiAlias(true);
    char buf[48];
    const auto put = [&](double price) {
        const float y = m.priceToY(price);
        // Asked the other way round, a price the mapping cannot place (NaN) is left out too.
        if (!(y >= view.plotTop + 6 && y <= view.plotTop + view.plotHeight - 2))
            return;
        drawCachedText(canvas, buf, W - 6 - measureAscii(small, buf, std::strlen(buf)), y + 3.5f, small, label);
    };
    const double lo = view.shownPriceLo, hi = view.shownPriceHi, base = view.percentBase;
    const int n = ChartGridLayer::lineCount(view.plotHeight);
    if ((view.priceScaleMode == PriceScaleMode::Percent || view.priceScaleMode == PriceScaleMode::Indexed) &&
        base > 0) {
        const bool pct = view.priceScaleMode == PriceScaleMode::Percent;
        const double lo2 = (lo / base - (pct ? 1 : 0)) * 100, hi2 = (hi / base - (pct ? 1 : 0)) * 100;
        const double raw = (hi2 - lo2) / n;
        double step = raw > 0 ? ChartGridLayer::niceStep(raw) : 0;
        step = std::max(step, pct ? 0.01 : 0.1);
        // Counted, as below: far from the base a step under the value's precision never moves it.
        int guard = 0;
        for (double v = std::ceil(lo2 / step) * step; v <= hi2 && guard < 400; v += step, ++guard) {
            if (pct)
                numtext::format(buf, sizeof buf, "%+.2f%%", v);
            else
                numtext::format(buf, sizeof buf, "%.1f", v);
            put(pct ? base * (v / 100 + 1) : base * v / 100);
        }
        return;
    }
    const double step = ChartGridLayer::priceStep(lo, hi, m_chart.m_series->tickSize(), n);
    const int d = m_chart.decimals();
    if (step > 0) {
        int guard = 0;
        for (double v = std::ceil(lo / step) * step; v <= hi && guard < 400; v += step, ++guard) {
            numtext::format(buf, sizeof buf, "%.*f", d, v);
            put(v);
        }
    }
}

// ---------------------------------------------------------------- header readout and text cache

// ---------------------------------------------------------------- dynamic overlay

void ChartCanvasV3::Scene::drawDynamicOverlay(SkCanvas* canvas) {
    const View& view = *m_chart.m_view;
    const auto* r = m_chart.m_series->rows();
    const uint64_t count = m_chart.m_series->rowCount();
    liveEdgeRect = QRectF();
    if (!r || count == 0 || view.visibleCount == 0 || !(view.plotWidth > 1))
        return;
    m_chart.m_series->noteFirstCandlePainted();
    {
        ChartHeaderInputs in;
        in.rows = r;
        in.rowCount = count;
        in.visibleFirst = view.visibleFirst;
        in.lastTradePrice = m_chart.m_series->liveBar().lastTradePrice();
        in.decimals = m_chart.decimals();
        in.headerRightEdge = headerRightEdge;
        in.hintLeftEdge = hintLeftEdge;
        in.width = m_chart.width();
        in.nowMs = m_chart.m_series->nowMs();
        in.bucketCurrent = m_chart.m_series->lastBarBucketIsCurrent();
        in.filmMode = m_chart.m_series->isFilmMode();
        in.tfDurationMs = m_chart.m_series->tfDurationMs();
        in.loading = m_chart.m_series->isLoading();
        in.loadStartMs = m_chart.m_series->loadStartMs();
        in.timeframe = m_chart.m_timeframe;
        in.lastBarEndMs = m_chart.m_series->lastBarEndMs();
        in.theme = &m_chart.m_theme;
        ChartHeaderReadout::paint(canvas, in, m_chart.m_text);
    }
    const CoordinateMapper m = view.mapperFor(view.viewport, view.shownPriceLo, view.shownPriceHi);
    const float W = float(m_chart.width()), H = float(m_chart.height());
    const float plotBottom = view.plotTop + view.plotHeight;
    const int d = m_chart.decimals();
    const SkFont font = sceneMono(10);
    char buf[64];

    // The last price: a dashed line across the plot and its pill on the axis.
    const double p = m_chart.m_series->liveBar().lastTradePrice() > 0 ? m_chart.m_series->liveBar().lastTradePrice()
                                                                      : r[count - 1].ha_close;
    const double ref = count >= 2 ? r[count - 2].ha_close : r[count - 1].ha_open;
    {
        SkPaint line(sceneWithAlpha(m_chart.m_theme.accent, 0xCC));
        line.setStyle(SkPaint::kStroke_Style);
        line.setStrokeWidth(1);
        line.setPathEffect(sceneDash33());
        const float y = std::clamp(m.priceToY(p), view.plotTop + 1, plotBottom - 1);
        chartHorizontalLine(canvas, view.plotLeft, view.plotLeft + view.plotWidth, y, line, 6);
    }
    {
        // The last price, and the visible volume profile's point of control when that pass set
        // one; upper pill first, and a pill below another is pushed down so they never overlap.
        struct Pill {
            double price;
            uint32_t color;
            float y;
        };
        Pill pills[2] = {{p, p >= ref ? m_chart.m_theme.up : m_chart.m_theme.down, m.priceToY(p)}, {}};
        int pillCount = 1;
        if (const double poc = m_chart.m_overlays->profileLayer().visiblePocPrice(); poc > 0)
            pills[pillCount++] = {poc, m_chart.m_theme.accent, m.priceToY(poc)};
        if (pillCount == 2 && pills[1].y < pills[0].y)
            std::swap(pills[0], pills[1]);
        float limit = -1e9f;
        SkPaint ink(m_chart.m_theme.fg);
        ink.setAntiAlias(true);
        for (int i = 0; i < pillCount; ++i) {
            const float c0 = std::clamp(pills[i].y, view.plotTop + 8, plotBottom - 8);
            const float c = c0 - 8 < limit + 1 ? limit + 1 + 8 : c0;
            limit = c + 8;
            SkPaint pill(pills[i].color);
            pill.setAntiAlias(true);
            canvas->drawRect(SkRect::MakeLTRB(W - 64, c - 8, W, c + 8), pill);
            numtext::format(buf, sizeof buf, "%.*f", d, pills[i].price);
            const ChartShapedText::ShapedText& text = m_chart.m_text.shaped(font, 0, buf);
            if (text.blob)
                canvas->drawTextBlob(text.blob, std::max(W - 64 + 3, W - 64 + (64 - text.width) / 2), c + 3.5f, ink);
        }
    }

    // Seven time labels along the axis; a label on a new day carries the date. On a narrow
    // chart the seven do not fit: a label that would come closer than a small gap to the one
    // drawn before it is left out, so no two labels ever touch.
    {
        SkPaint ink(m_chart.m_theme.fgMuted);
        ink.setAntiAlias(true);
        const bool english = currentLocale() == QLatin1String("en");
        const uint64_t n = view.visibleCount;
        int previousDay = -1;
        float previousRight = -1e9f;
        bool first = true;
        timeLabelSpans.clear();
        for (int i = 0; i <= 6; ++i) {
            const uint64_t idx =
                view.visibleFirst + std::min<uint64_t>(n - 1, uint64_t(std::llround(double(i) / 6.0 * double(n - 1))));
            const long sec = long(Series::rowTimeMs(r[idx].time) / 1000);
            std::tm tm{};
            displayTm(sec, &tm);
            const int day = tm.tm_yday + 1000 * tm.tm_year;
            const QDate date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
            QByteArray text;
            if (m_chart.m_series->tfDurationMs() > 86399999) {
                if (english) {
                    std::strftime(buf, sizeof buf, "%b %d", &tm);
                    text = buf;
                } else {
                    text = uiDate(date, QStringLiteral("MMM dd")).toUtf8();
                }
            } else if (first || day == previousDay || m_chart.m_overlays->datesHidden()) {
                std::snprintf(buf, sizeof buf, "%02d:%02d", tm.tm_hour, tm.tm_min);
                text = buf;
            } else if (english) {
                std::strftime(buf, sizeof buf, "%b %d %H:%M", &tm);
                text = buf;
            } else {
                std::snprintf(buf, sizeof buf, " %02d:%02d", tm.tm_hour, tm.tm_min);
                text = uiDate(date, QStringLiteral("MMM dd")).toUtf8() + buf;
            }
            const ChartShapedText::ShapedText& shaped = m_chart.m_text.shaped(font, 0, text.constData());
            if (!shaped.blob)
                continue;
            const float cx = m.xForRow(double(idx));
            const float x = std::clamp(cx - shaped.width / 2, view.plotLeft,
                                       std::max(view.plotLeft, view.plotLeft + view.plotWidth - shaped.width));
            if (x < previousRight + kTimeLabelGap)
                continue;
            canvas->drawTextBlob(shaped.blob, x, H - 9, ink);
            timeLabelSpans.append(QPair<float, float>(x, x + shaped.width));
            previousRight = x + shaped.width;
            previousDay = day;
            first = false;
        }
    }

    if (view.pointerInPlot()) {
        ChartCrosshairInputs in;
        in.pointerX = view.mouse.x();
        in.pointerY = view.mouse.y();
        in.width = m_chart.width();
        in.canvasWidth = m_chart.m_surface->canvasWidth;
        in.devicePixelRatio = float(m_chart.devicePixelRatioF());
        in.mapper = &m;
        in.plotLeft = view.plotLeft;
        in.plotTop = view.plotTop;
        in.plotWidth = view.plotWidth;
        in.plotHeight = view.plotHeight;
        in.visibleFirst = view.visibleFirst;
        in.visibleCount = view.visibleCount;
        in.rows = r;
        in.rowCount = count;
        in.decimals = d;
        in.percentScale = view.priceScaleMode == PriceScaleMode::Percent;
        in.indexedScale = view.priceScaleMode == PriceScaleMode::Indexed;
        in.percentBase = view.percentBase;
        in.tfDurationMs = m_chart.m_series->tfDurationMs();
        in.datesHidden = m_chart.m_overlays->datesHidden();
        in.realFamily = m_chart.m_series->realFamily();
        in.forming = &m_chart.m_series->liveBar().formingBar();
        in.theme = &m_chart.m_theme;
        in.themeSignature = m_chart.m_themeSignature;
        in.timeLabelSpans = &timeLabelSpans;
        m_chart.m_crosshair->paint(canvas, in, m_chart.m_text);
    }

    // A crosshair linked from another chart, by its fraction of the plot or by its time.
    SkPaint linked(sceneWithAlpha(m_chart.m_theme.accent, 0x70));
    linked.setStyle(SkPaint::kStroke_Style);
    linked.setStrokeWidth(1);
    linked.setPathEffect(sceneDash35());
    const bool externalTime = view.externalCrosshairMs != std::numeric_limits<int64_t>::min();
    if (view.crosshairFraction >= 0 && !externalTime) {
        const float x = view.plotLeft + float(view.crosshairFraction) * view.plotWidth;
        chartVerticalLine(canvas, x, view.plotTop, plotBottom, linked, 8);
    }
    float ex = 0;
    if (externalTime && view.mouse.x() < 0 && view.externalTimeToX(view.externalCrosshairMs, m, ex)) {
        ex = std::clamp(ex, view.plotLeft, view.plotLeft + view.plotWidth);
        chartVerticalLine(canvas, ex, view.plotTop, plotBottom, linked, 8);
    }

    // The way back to the newest bars while they are out of view.
    if (view.visibleFirst + view.visibleCount < count) {
        static const QByteArray arrow = QByteArrayLiteral(" \xE2\x80\xBA");
        const QByteArray text = tr_("LIVE").toUtf8() + arrow;
        const ChartShapedText::ShapedText& shaped = m_chart.m_text.shaped(sceneMono(9), 1, text.constData());
        const float bw = shaped.width + 14;
        const float left = view.plotLeft + view.plotWidth - bw - 8, top = plotBottom - 24;
        const SkRect box = SkRect::MakeXYWH(left, top, bw, 16);
        SkPaint fill(sceneWithAlpha(m_chart.m_theme.accent, 0x30));
        fill.setAntiAlias(true);
        canvas->drawRect(box, fill);
        SkPaint rim(sceneWithAlpha(m_chart.m_theme.accent, 0xA0));
        rim.setAntiAlias(true);
        rim.setStyle(SkPaint::kStroke_Style);
        rim.setStrokeWidth(0);
        canvas->drawRect(box, rim);
        if (shaped.blob) {
            SkPaint ink(m_chart.m_theme.accent);
            ink.setAntiAlias(true);
            canvas->drawTextBlob(shaped.blob, left + 7, top + 11, ink);
        }
        liveEdgeRect = QRectF(left, top, bw, 16);
    }
}

} // namespace quorvane
