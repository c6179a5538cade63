// The chart's scene (ChartCanvasV3Scene): the candles' inputs, the scene tail as runs of the layer
// list, and the cached chrome with the header line, the view hint and the price-axis labels. All
// draw in logical pixels through the canvas layer.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartScene.h"
#include "chart/ChartSurface.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"
#include "chart/ChartCandlesPainter.h"
#include "chart/ChartDrawingTools.h"
#include "chart/ChartFrameCaches.h"
#include "chart/ChartFramePacing.h"
#include "chart/ChartNavigation.h"
#include "chart/ChartStudies.h"
#include "chart/ChartGridLayer.h"
#include "chart/ChartHeaderReadout.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartTextPieces.h"
#include "chart/LiveReadoutLayer.h"

#include "core/DisplayClock.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "core/Logging.h"
#include "data/SnapshotStore.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkPathEffect.h"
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
#include <span>
#include <vector>

namespace quorvane {
namespace {

constexpr uint32_t kSceneLinkSwatches[6] = {0, 0xFFFF6B35, 0xFF22C55E, 0xFFEF4444, 0xFF3B82F6, 0xFFE0479E};

SkFont sceneMono(float size) { return SkFont(monoTypeface(), size); }

} // namespace

ChartScene::ChartScene(ChartCanvasV3& chart) : m_chart(chart) {}

int ChartCanvasV3::decimals() const { return decimalsForTick(m_series->tickSize()); }

// ---------------------------------------------------------------- candles

ChartCandleInputs ChartCanvasV3::candleInputs() const {
    const ChartView::Layout lay = m_view->layout();
    ChartCandleInputs in;
    in.rows = m_series->rows();
    in.rowCount = m_series->rowCount();
    in.visibleFirst = lay.visibleFirst;
    in.visibleCount = lay.visibleCount;
    in.plotLeft = lay.plotLeft;
    in.plotTop = lay.plotTop;
    in.plotWidth = lay.plotWidth;
    in.plotHeight = lay.plotHeight;
    in.barWidth = lay.slotWidth;
    in.series = ChartCandleInputs::Series(int(m_series->chartType()));
    in.haValues = !m_series->realFamily();
    in.haColour = m_series->candleStyle() == ChartCandleStyle::CandlesHaColor;
    in.climaxBodies = m_series->candleStyle() == ChartCandleStyle::ClimaxBodies;
    in.inverted = lay.priceScaleInverted;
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
void ChartScene::drawSceneTailToLevels(SkCanvas* canvas, SkSurface* raster) {
    ChartOverlays& overlays = m_chart.overlays();
    overlays.feedTailToLevels();
    overlays.paintLayers(ChartPass::FormingCandle, ChartPass::Levels, canvas);
    m_chart.drawings().keepLevelsSnapshot(raster);
}

// The rest of the tail, every pass a layer of the list in its order: the gamma marks and levels,
// the corner boxes, compare, the calendar, the panes, the spine, the chrome, the live readouts,
// the legends and the timing box.
void ChartScene::drawSceneTail(SkCanvas* canvas, const TailTarget& target) {
    if (!target.fromLevels)
        drawSceneTailToLevels(canvas, target.raster);
    ChartOverlays& overlays = m_chart.overlays();
    overlays.feedTail();
    overlays.paintLayers(ChartPass::GammaLaneCaption, ChartPass::Chrome, canvas);
    overlays.feedLiveReadout();
    overlays.paintLayers(ChartPass::DynamicOverlay, ChartPass::PerfHud, canvas);
}

const QList<QPair<float, float>>& ChartScene::timeLabelSpans() const {
    return m_chart.overlays().liveReadoutLayer().timeLabelSpans();
}

const QRectF& ChartScene::liveEdgeRect() const {
    return m_chart.overlays().liveReadoutLayer().liveEdgeRect();
}

// ---------------------------------------------------------------- chrome

bool ChartScene::chromeBands(SkRect bands[5]) const {
    const ChartView::Layout lay = m_chart.view().layout();
    if (!(lay.visibleCount > 0 && lay.plotWidth > 1))
        return false;
    // Only the bands the chrome draws in: the top, the price gutter, the time axis and the left
    // rim, copied as four rectangles that do not overlap (a path clip of their union would blend
    // the image span by span).
    const float r = float(m_chart.devicePixelRatioF());
    const float W = std::ceil(r * m_chart.width()), H = std::ceil(r * m_chart.height());
    const float top = std::min(std::ceil(47 * r), H), bottom = std::max(H - std::ceil(22 * r), top);
    const float gutter = std::max(0.0f, W - std::ceil(136 * r)), rim = std::min(std::ceil(r), gutter);
    bands[0] = SkRect::MakeLTRB(0, 0, W, top);
    bands[1] = SkRect::MakeLTRB(0, bottom, W, H);
    bands[2] = SkRect::MakeLTRB(gutter, top, W, bottom);
    bands[3] = SkRect::MakeLTRB(0, top, rim, bottom);
    bands[4] = SkRect::MakeEmpty();
    // The chrome also paints inside the plot: the study overlays that follow the prices over the
    // whole of it (with the Trend Architect table among them). Left out of the copy, they would
    // show only on the frames that redraw the chrome and vanish on every other. Alone, the table
    // is a row of its own over the chrome.
    if (m_chart.studies().hasViewportAnchoredChromeStudy(true))
        bands[4] = SkRect::MakeLTRB(rim, top, gutter, bottom);
    return true;
}

namespace {

// The density of the canvas's device pixels; the images of the chrome are made at the widget's
// device ratio.
float chromeCanvasDensity(const ChartCanvasV3& chart, SkCanvas* canvas) {
    const float r = float(chart.devicePixelRatioF());
    const SkISize base = canvas->getBaseLayerSize();
    const int canvasWidth = chart.surface().raster().width;
    return canvasWidth > 0 ? float(base.width()) / float(canvasWidth) : r;
}

} // namespace

void ChartScene::drawChromeLayer(SkCanvas* canvas) {
    ChartFrameCaches& caches = m_chart.frameCaches();
    ChartFrameStats& stats = m_chart.framePacing().stats();
    const sk_sp<SkImage>& image = caches.chromeImageFor(computeChromeKey());
    if (!image) {
        ++stats.chromeMiss;
        if (!layFixedChromeAndDrawMoving(canvas))
            drawChrome(canvas);
        return;
    }
    ++stats.chromeHit;
    const float r = float(m_chart.devicePixelRatioF());
    const float dev = chromeCanvasDensity(m_chart, canvas);
    canvas->save();
    canvas->resetMatrix();
    // The image is made at the widget's device ratio; a canvas of another scale (an export)
    // gets it scaled to fit.
    if (std::abs(dev - r) > 1e-3f)
        canvas->scale(dev / r, dev / r);
    if (SkRect bands[5]; chromeBands(bands))
        caches.layChromeBands(canvas, std::span<const SkRect>(bands, 5));
    else
        canvas->drawImage(image, 0, 0);
    canvas->restore();
}

// A chrome whose key moved only with the prices (each frame of an easing range) keeps its fixed
// part: the toolbar strip alone costs more than all the labels that move. Only a frame composed
// whole on the screen's raster at the widget's own scale does so. A tail drawn over the kept base records where it
// draws, and a picture of the chart, which the frames are held to, draws the chrome whole.
bool ChartScene::layFixedChromeAndDrawMoving(SkCanvas* canvas) {
    ChartFrameCaches& caches = m_chart.frameCaches();
    SkRect bands[4 + 1];
    if (!caches.composingOnRaster() || caches.renderingToImage() || caches.tailOnRaster() ||
        std::abs(chromeCanvasDensity(m_chart, canvas) - float(m_chart.devicePixelRatioF())) > 1e-3f ||
        !chromeBands(bands))
        return false;
    if (!caches.fixedChromeFor(computeFixedChromeKey(), std::span<const SkRect>(bands, 4)))
        return false;
    canvas->save();
    canvas->resetMatrix();
    caches.layFixedChrome(canvas);
    canvas->restore();
    drawMovingChrome(canvas, chromeFrame());
    return true;
}

ChartScene::ChromeFrame ChartScene::chromeFrame() const {
    const ChartCanvasV3& c = m_chart;
    ChromeFrame f;
    f.width = float(c.width());
    f.height = float(c.height());
    f.layout = c.view().layout();
    f.mapper = c.view().priceMapper();
    f.theme = &c.chartTheme();
    f.linkGroup = c.linkGroup;
    f.active = c.isActive();
    f.rows = c.series().rows();
    f.rowCount = c.series().rowCount();
    f.nowMs = c.series().nowMs();
    f.filmMode = c.series().isFilmMode();
    f.tickSize = c.series().tickSize();
    f.decimals = c.decimals();
    f.symbol = c.displaySymbol().isEmpty() ? c.symbol() : c.displaySymbol();
    f.timeframe = c.timeframe();
    return f;
}

void ChartScene::drawChrome(SkCanvas* canvas) {
    const ChromeFrame f = chromeFrame();
    drawFixedChrome(canvas, f);
    drawMovingChrome(canvas, f);
}

void ChartScene::drawFixedChrome(SkCanvas* canvas) { drawFixedChrome(canvas, chromeFrame()); }

// The header strip, its rule, the link and focus marks, and then the header line with the
// market's session state, the view hint and the toolbar strip, or the wait for data: what changes
// only with the view, the data or the settings, never with the prices shown.
void ChartScene::drawFixedChrome(SkCanvas* canvas, const ChromeFrame& f) {
    const ChartTheme& theme = *f.theme;
    const float W = f.width, H = f.height;
    const bool ready = f.layout.visibleCount > 0 && f.layout.plotWidth > 1;
    canvas->drawRect(SkRect::MakeLTRB(0, 0, W, 24), SkPaint(theme.bgPanel));
    SkPaint rule(theme.borderStrong);
    rule.setStyle(SkPaint::kStroke_Style);
    rule.setStrokeWidth(1);
    canvas->drawLine(0, 24.5f, W, 24.5f, rule);
    if (f.linkGroup > 0 && f.linkGroup <= 5)
        canvas->drawRect(SkRect::MakeLTRB(W - 14, 5, W - 8, 11), SkPaint(kSceneLinkSwatches[f.linkGroup]));
    if (f.active) {
        SkPaint focus(theme.accent);
        focus.setStyle(SkPaint::kStroke_Style);
        focus.setStrokeWidth(1);
        canvas->drawRect(SkRect::MakeLTRB(0.5f, 0.5f, W - 0.5f, H - 0.5f), focus);
    }
    if (!ready) {
        m_headerRightEdge = 0;
        m_chart.drawings().clearToolbarEdges();
        const SkFont font = sceneMono(14);
        const QString gap = SnapshotStore::historyGapText(m_chart.series().historyGap(), f.symbol,
                                                           m_chart.series().historyGapDetail());
        SkPaint ink(theme.fgMuted);
        ink.setAntiAlias(true);
        if (!gap.isEmpty()) {
            // Why no history came, fitted to the cell: a grid's small cell elides its end.
            const QByteArray text = gap.toUtf8();
            drawFittedText(canvas, text.constData(), 12, W - 24, H * 0.5f, font, ink, CaptionAlign::Centre, 0.6f);
            return;
        }
        const QByteArray text = tr_("AWAITING TICK DATA").toUtf8();
        drawCachedText(canvas, text.constData(),
                       W * 0.5f - measureAscii(font, text.constData(), size_t(text.size())) * 0.5f, H * 0.5f, font,
                       ink);
        return;
    }
    const ChartView::Layout& view = f.layout;
    const auto* r = f.rows;
    const uint64_t count = f.rowCount;
    if (!r || count == 0)
        return;
    const SkFont header = sceneMono(12), small = sceneMono(10);

    const QString& shown = f.symbol;
    const QByteArray symbolText = shown.toUpper().toUtf8();
    const QByteArray tfText = f.timeframe.toUpper().toUtf8();
    const int64_t fixed = fixedNowMsRef();
    const int64_t nowSec = (fixed != 0 ? fixed : f.nowMs) / 1000;
    // A film tells the session of the minute it replays, not of today.
    const int64_t lastRowSec = ChartSeries::rowTimeMs(r[count - 1].time) / 1000;
    const int64_t at = f.filmMode ? lastRowSec : std::max(lastRowSec, nowSec);
    char line[160];
    const QByteArray sessionText = tr_(ChartHeaderReadout::headerSessionState(shown, at)).toUtf8();
    std::snprintf(line, sizeof line, "%s   \xC2\xB7   %s   \xC2\xB7   %s", symbolText.constData(), tfText.constData(),
                  sessionText.constData());
    SkPaint ink(theme.fg);
    ink.setAntiAlias(true);
    drawCachedTextKept(canvas, line, 8, 17, header, ink);
    const float lineWidth = header.measureText(line, std::strlen(line), SkTextEncoding::kUTF8);
    m_symbolHitRect = QRectF(
        8, 3, double(header.measureText(symbolText.constData(), size_t(symbolText.size()), SkTextEncoding::kUTF8)) + 6,
        18);
    m_headerRightEdge = lineWidth + 8 + 18;

    m_hintLeftEdge = W;
    if (H >= 300 && W >= 420) {
        const QByteArray hint =
            tr_("VIEW %1/%2   \u00B7   WHEEL ZOOM \u00B7 DRAG SCROLL").arg(view.visibleCount).arg(count).toUtf8();
        const float hintWidth = small.measureText(hint.constData(), size_t(hint.size()), SkTextEncoding::kUTF8);
        static const char kSample[] = "188888.88  +1888.88 (+88.88%)";
        const float sample = measureAscii(small, kSample, sizeof kSample - 1);
        if (sample + 12 + m_headerRightEdge <= W - hintWidth - 8) {
            SkPaint dim(theme.fgDimmed);
            dim.setAntiAlias(true);
            drawCachedTextKept(canvas, hint.constData(), W - hintWidth - 8, 17, small, dim);
            m_hintLeftEdge = W - hintWidth - 8;
        }
    }

    m_chart.drawings().drawToolbarStrip(canvas);
}

// The study overlays that follow the prices over the plot, then the price-axis labels on the
// grid's steps (the labels and the grid lines coincide).
void ChartScene::drawMovingChrome(SkCanvas* canvas, const ChromeFrame& f) {
    const ChartView::Layout& view = f.layout;
    const ChartTheme& theme = *f.theme;
    if (!f.rows || f.rowCount == 0 || view.visibleCount == 0 || !(view.plotWidth > 1))
        return;
    const float W = f.width;
    const SkFont small = sceneMono(10);
    m_chart.studies().drawStudyOverlays(canvas);

    // Price-axis labels, right-aligned in the gutter, at exactly the grid's prices.
    const CoordinateMapper& m = f.mapper;
    SkPaint label(theme.fgMuted);
    label.setAntiAlias(true);
    char buf[48];
    const auto put = [&](double price) {
        const float y = m.priceToY(price);
        // Asked the other way round, a price the mapping cannot place (NaN) is left out too.
        if (!(y >= view.plotTop + 6 && y <= view.plotTop + view.plotHeight - 2))
            return;
        drawCachedTextKept(canvas, buf, W - 6 - measureAscii(small, buf, std::strlen(buf)), y + 3.5f, small, label);
    };
    const bool pct = view.priceScaleMode == PriceScaleMode::Percent;
    const bool indexed = view.priceScaleMode == PriceScaleMode::Indexed;
    const bool scaled = (pct || indexed) && view.percentBase > 0;
    const int d = f.decimals;
    ChartGridLayer::forEachPriceLine(
        view.shownPriceLo, view.shownPriceHi, ChartGridLayer::lineCount(view.plotHeight), f.tickSize, m.logScale, pct,
        indexed, view.percentBase, [&](double price, double value) {
            if (scaled && pct)
                numtext::format(buf, sizeof buf, "%+.2f%%", value);
            else if (scaled)
                numtext::format(buf, sizeof buf, "%.1f", value);
            else
                numtext::format(buf, sizeof buf, "%.*f", d, value);
            put(price);
        });
}


} // namespace quorvane
