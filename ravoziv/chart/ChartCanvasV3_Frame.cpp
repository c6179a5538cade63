// The chart's frame: geometry, the layer caches and their keys, rasterising (on the GUI thread
// or in the background), composition, presentation, resizing and the GPU path.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3Overlays.h"
#include "chart/ChartCanvasV3Series.h"
#include "chart/ChartAreaFill.h"
#include "chart/ChartCandlesPainter.h"
#include "chart/ChartGexData.h"
#include "chart/GammaLadderLayer.h"
#include "chart/ChartCanvasV3Drawings.h"
#include "chart/ChartCanvasV3FrameCaches.h"
#include "chart/ChartCanvasV3FramePacing.h"
#include "chart/ChartCanvasV3Navigation.h"
#include "chart/ChartCanvasV3Studies.h"
#include "chart/FrameKey.h"
#include "chart/ChartOptionsChain.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartMotionLayer.h"
#include "chart/ClusterBubblesLayer.h"
#include "chart/DepthHeatLayer.h"
#include "chart/FrameKey.h"
#include "chart/VolumeProfileLayer.h"
#include "studies/StudyManager.h"

#include "core/Logging.h"
#include "core/Translation.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "market/Timeframe.h"
#include "render/PerfOverlay.h"
#include "render/canvas/OnePoolThread.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkPicture.h"
#include "render/canvas/SkSurface.h"
#include "selftest/FixedClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPaintEvent>
#include <QPainter>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace quorvane {
namespace {

float chartRasterScaleFor(const QWidget* w) {
    return qEnvironmentVariableIsSet("QUORVANE_LOGICAL_RASTER") ? 1.0f : float(w->devicePixelRatioF());
}

} // namespace

float ChartCanvasV3::topBand() const { return (width() < 420 || height() < 300) ? 28.0f : 50.0f; }

// ---------------------------------------------------------------- geometry

bool ChartCanvasV3::computeGeometry() {
    m_visibleCount = 0;
    m_plotLeft = 8;
    m_plotTop = topBand();
    m_plotWidth = float(width() - 72);
    m_plotHeight = float(height()) - m_plotTop - 22;
    // The spread pane takes the bottom of the area under the plot top when there is room.
    m_overlays->layoutComparePane();
    m_studies->layoutStudyPanes(m_plotHeight);
    const uint64_t count = m_series->rowCount();
    if (count == 0)
        return false;
    const auto* r = m_series->rows();
    const int64_t t0 = Series::rowTimeMs(r[0].time);
    Viewport& vp = m_viewport;
    Series::Paging& paging = m_series->paging();
    if (vp.barWidth <= 0) {
        vp.visibleBars = std::min<uint64_t>(count, 120);
        vp.first = count - vp.visibleBars;
        vp.frac = 0;
    } else {
        if (!m_series->isFilmMode() && !m_overlays->isChromeLocked() && paging.knownFirstBarMs >= 1 && t0 >= 1 &&
            t0 < paging.knownFirstBarMs) {
            uint64_t lo = 0, hi = count;
            while (lo < hi) {
                const uint64_t mid = (lo + hi) / 2;
                if (Series::rowTimeMs(r[mid].time) < paging.knownFirstBarMs)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            if (lo > 0) {
                vp.absorbPrepend(lo, count);
                if (paging.knownBarCount != 0)
                    paging.knownBarCount += lo;
                paging.olderPending = false;
            }
        }
        if (paging.knownBarCount != 0 && paging.knownBarCount < count &&
            vp.first + vp.visibleBars >= paging.knownBarCount)
            vp.first += count - paging.knownBarCount;
        const float w = float(width() - 72);
        if (w > 1) {
            if (m_lastPlotWidth > 0 && m_lastPlotWidth != w)
                vp.reflowForWidth(w, count);
            m_lastPlotWidth = w;
        }
        vp.setFirstClamped(vp.position(), count);
    }
    paging.knownBarCount = count;
    paging.knownFirstBarMs = t0;
    m_visibleFirst = std::min<uint64_t>(vp.first, count);
    m_visibleCount = std::min<uint64_t>(count - m_visibleFirst, vp.visibleBars);

    // Older history when the oldest loaded bar comes into view.
    if (m_visibleCount > 0 && vp.barWidth > 0 && !paging.olderPending && !paging.exhausted &&
        !m_overlays->isChromeLocked() && !m_series->isFilmMode() && vp.first == 0) {
        const int64_t s = t0 / 1000;
        if (s != paging.olderRequestSec && timeframeBucketSeconds(m_timeframe) >= 1)
            m_series->requestOlderHistory(s);
    } else if (vp.first >= 31) {
        paging.olderPending = false;
    }

    const bool real = m_series->realFamily();
    if (m_extremes.generation != m_series->workspaceGeneration() || m_extremes.first != m_visibleFirst ||
        m_extremes.count != m_visibleCount || m_extremes.real != real) {
        double lo = std::numeric_limits<double>::max(), hi = -std::numeric_limits<double>::max();
        for (uint64_t i = m_visibleFirst; i < m_visibleFirst + m_visibleCount; ++i) {
            const double h = real ? (r[i].high > 0 ? r[i].high : r[i].ha_high) : r[i].ha_high;
            const double l = real ? (r[i].low > 0 ? r[i].low : r[i].ha_low) : r[i].ha_low;
            hi = std::max(hi, h);
            lo = std::min(lo, l);
        }
        m_extremes = {m_series->workspaceGeneration(), m_visibleFirst, m_visibleCount, real, lo, hi};
    }
    double low = m_extremes.lo, high = m_extremes.hi;
    double p = 0;
    if (m_visibleCount > 0 && m_visibleFirst + m_visibleCount == count) {
        double liveHi = 0, liveLo = 0;
        const ChartLiveBar::FormingBar& f = m_series->liveBar().formingBar();
        if (f.seeded) {
            if (m_series->chartType() != ChartType::Candles) {
                liveHi = liveLo = f.haClose;
            } else {
                liveHi = real ? f.realHigh : f.haHigh;
                liveLo = real ? f.realLow : f.haLow;
            }
        } else if (m_series->liveBar().foldGate()) {
            liveHi = liveLo = m_series->liveBar().lastTradePrice();
        }
        const double range = high - low;
        if (liveLo > 0 && liveLo < low - 0.02 * range)
            low = liveLo;
        if (liveHi > 0 && liveHi > high + 0.02 * range)
            high = liveHi;
        if (f.seeded)
            p = real ? f.realClose : f.haClose;
        else if (m_series->liveBar().foldGate() && m_series->liveBar().lastTradePrice() > 0)
            p = m_series->liveBar().lastTradePrice();
        else
            p = real ? (r[count - 1].close > 0 ? r[count - 1].close : r[count - 1].ha_close) : r[count - 1].ha_close;
    }
    const double span = std::max(high - low, 0.01);
    double lo = low - 0.08 * span, hi = high + 0.08 * span;
    const bool logFit = m_priceScaleMode == PriceScaleMode::Logarithmic && lo > 0 && lo < hi;
    if (logFit) {
        lo = std::log(std::max(lo, 1e-12));
        hi = std::log(std::max(hi, 1e-12));
        if (p > 0)
            p = std::log(std::max(p, 1e-12));
    }
    if (p > 0 || (logFit && p != 0)) {
        const double m = std::min(50.0 / std::max(double(height()) - topBand() - 22.0, 1.0), 0.18);
        if (p > hi - m * (hi - lo))
            hi = (p - m * lo) / (1 - m);
        else if (p < lo + m * (hi - lo))
            lo = (p - m * hi) / (1 - m);
    }
    bool keep = false;
    if (m_scaleLocked && m_priceRangeValid) {
        const double flo = logFit ? std::exp(lo) : lo, fhi = logFit ? std::exp(hi) : hi;
        if (!m_navigation->isPanActive() && (fhi < m_priceRangeLo || flo > m_priceRangeHi)) {
            m_scaleLocked = false;
            m_priceRangeValid = false;
        } else {
            keep = true;
        }
    }
    if (!keep) {
        const double c = (lo + hi) / 2 + double(m_pricePan) * (hi - lo);
        const double h = (hi - lo) / 2 / std::max(double(m_priceZoom), 0.2);
        m_priceRangeLo = logFit ? std::exp(c - h) : c - h;
        m_priceRangeHi = logFit ? std::exp(c + h) : c + h;
    }
    if ((m_priceScaleMode == PriceScaleMode::Percent || m_priceScaleMode == PriceScaleMode::Indexed) &&
        m_percentBase <= 0) {
        const auto& b = r[std::min(count - 1, m_visibleFirst)];
        m_percentBase = b.close > 0 ? b.close : b.ha_close;
    }
    m_effectiveBarWidth = vp.slotWidth(m_plotWidth);
    m_scrollShiftPx = int(std::lround(-vp.frac * m_effectiveBarWidth));
    return m_plotWidth > 1 && m_plotHeight > 1;
}

CoordinateMapper ChartCanvasV3::mapperFor(const Viewport& vp, double lo, double hi) const {
    const float flo = float(lo), fhi = float(hi);
    CoordinateMapper m;
    m.plotLeft = m_plotLeft;
    m.plotTop = m_plotTop;
    m.plotHeight = m_plotHeight;
    m.priceHi = fhi;
    m.barWidth = vp.slotWidth(m_plotWidth);
    m.firstPos = vp.position();
    m.priceSpan = std::max(fhi - flo, 1e-9f);
    m.logScale = m_priceScaleMode == PriceScaleMode::Logarithmic && 0 < flo && flo < fhi;
    m.inverted = m_priceScaleInverted;
    if (m.logScale) {
        m.logHi = std::log(std::max(double(fhi), 1e-12));
        m.logSpan = std::max(m.logHi - std::log(std::max(double(flo), 1e-12)), 1e-12);
    }
    return m;
}

// ---------------------------------------------------------------- keys

uint64_t ChartCanvasV3::computeBaseKey() const {
    FrameKey k;
    k.add(computeChromeKey()).add(m_viewport.first).add(uint64_t(int64_t(m_scrollShiftPx))).flag(m_framePacing->interacting, 0x51);
    // A moving view shows the drawings and the layer moved; the frame after it paints them where
    // they lie.
    k.flag(m_navigation->motionGesture(), 0x50);
    if (m_series->chartType() != ChartType::Candles) {
        k.addRound(m_series->liveBar().lastTradePrice(), 100);
        if (m_series->liveBar().formingBar().seeded) {
            k.addRound(m_series->liveBar().formingBar().haOpen, 100)
                .addRound(m_series->liveBar().formingBar().haHigh, 100);
            k.addRound(m_series->liveBar().formingBar().haLow, 100)
                .addRound(m_series->liveBar().formingBar().haClose, 100);
        }
    }
    k.add(m_drawings->hoverGeneration())
        .add(m_overlays->sceneObjectsGeneration())
        .add(m_drawings->drawGeneration())
        .add(m_overlays->gexData().generation());
    k.add(m_overlays->econGeneration())
        .add(m_overlays->gexData().layerGeneration())
        .flag(m_overlays->isPriceLimitsEnabled(), 0x7A);
    // The layer inputs too: a base composed before the layer changed must never be reused. The
    // generations of data, study outputs, depth heat and period levels and the number of
    // adopted background rasters all change what lies below the tail.
    k.add(m_frameCaches->chartLayerKey)
        .add(m_series->dataGeneration())
        .add(m_series->studyOutputsGeneration())
        .add(m_overlays->heatLayer().generation());
    k.add(m_overlays->periodLevelsGeneration()).add(m_frameCaches->adoptedImages).add(m_frameCaches->layerDrops);
    k.addD(m_shownPriceLo).addD(m_shownPriceHi);
    return k.h;
}

uint64_t ChartCanvasV3::computeLevelsKey() const {
    const uint64_t drawings = computeDrawingsKey();
    if (drawings == 0)
        return 0;
    FrameKey k;
    k.add(drawings);
    // The forming candle is painted below the drawings.
    const ChartLiveBar::FormingBar& f = m_series->liveBar().formingBar();
    k.flag(f.seeded, 0x46);
    if (f.seeded) {
        k.addD(f.haOpen).addD(f.haHigh).addD(f.haLow).addD(f.haClose);
        k.addD(f.realOpen).addD(f.realHigh).addD(f.realLow).addD(f.realClose).addD(f.volume);
        k.add(uint64_t(int64_t(f.climax))).add(uint64_t(f.time));
    }
    k.add(uint64_t(int(m_series->candleStyle())));
    // So are the last stretches of the study lines.
    k.add(m_studies->studyLiveGeneration());
    return k.h == 0 ? 1 : k.h;
}

// Everything the drawn-level pass reads; zero while a tool preview or a measurement follows the
// pointer, which the pass draws on every move.
uint64_t ChartCanvasV3::computeDrawingsKey() const {
    const uint64_t content = m_drawings->contentKey();
    if (content == 0)
        return 0;
    FrameKey k;
    k.add(computeBaseKey()).add(content);
    return k.h == 0 ? 1 : k.h;
}

uint64_t ChartCanvasV3::computeFrameHash() const {
    FrameKey k;
    k.add(computeBaseKey()).add(uint64_t(int64_t(m_mouse.x()))).add(uint64_t(int64_t(m_mouse.y())));
    k.addRound(m_crosshairFraction, 1000).add(uint64_t(m_externalCrosshairMs)).add(uint64_t(m_framePacing->hoveredBar));
    k.addRound(m_series->liveBar().lastTradePrice(), 100).add(m_studies->studyLiveGeneration());
    const ChartLiveBar::FormingBar& f = m_series->liveBar().formingBar();
    if (f.seeded) {
        k.addRound(f.haOpen, 100).addRound(f.haHigh, 100).addRound(f.haLow, 100).addRound(f.haClose, 100);
        k.addRound(f.realHigh, 100).addRound(f.realLow, 100).addRound(f.realClose, 100).addRound(f.volume, 1);
    }
    const int64_t fixed = fixedNowMsRef();
    const int64_t now = fixed != 0 ? fixed : m_series->nowMs();
    if (!m_series->isFilmMode() && m_series->liveBar().foldGate() && m_series->tfDurationMs() >= 1 &&
        m_series->tfDurationMs() <= 86399999)
        k.add(uint64_t(now / 1000));
    if (m_overlays->isPriceLimitsEnabled())
        k.add(uint64_t(now / 60000));
    return k.h;
}

uint64_t ChartCanvasV3::computeChromeKey() const {
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001b3ull; };
    const auto round = [](double v) { return uint64_t(int64_t(std::llround(v))); };
    mix(uint64_t(width()));
    mix(uint64_t(height()));
    mix(m_studies->studyConfigGeneration());
    if (m_studies->any()) {
        mix(m_series->dataGeneration());
        mix(m_series->studyOutputsGeneration());
        mix(m_studies->optionsChain().chainGeneration());
        // Overlays that follow the live price or the clock are redrawn with them, and with the
        // studies' values at the forming bar (session levels, the trend panel).
        if (m_studies->hasViewportAnchoredChromeStudy()) {
            mix(round(100 * m_series->liveBar().lastTradePrice()));
            mix(m_studies->studyLiveGeneration());
        }
        // The cones and the greeks are left out while the chart or its price axis is dragged.
        mix(m_navigation->isPanActive() || m_navigation->isPriceAxisDragActive() ? 0x44 : 0);
    }
    mix(m_overlays->compareGeneration());
    mix(uint64_t(int(m_priceScaleMode)) * 20931 + (m_priceScaleInverted ? 1 : 0));
    mix(round(1000 * m_percentBase));
    mix(m_visibleCount);
    mix(m_series->rowCount());
    mix(round(100 * m_effectiveBarWidth));
    mix(round(1000 * m_priceZoom));
    mix(round(1000 * m_pricePan));
    mix(m_active ? 1 : 0);
    mix(uint64_t(linkGroup));
    mix(qHash(m_overlays->displaySymbol().isEmpty() ? m_symbol : m_overlays->displaySymbol(), 0));
    mix(m_overlays->isChromeLocked() ? 199 : 0);
    mix(m_overlays->datesHidden() ? 311 : 0);
    // The toolbar strip in the chrome shows the chart type, the timeframe and the drawing tool.
    mix(uint64_t(int(m_drawings->drawTool())) * 7919 + uint64_t(int(m_series->chartType())));
    mix(qHash(m_timeframe, 0));
    mix(round(1000 * m_shownPriceLo));
    mix(round(1000 * m_shownPriceHi));
    if (m_series->liveBar().formingBar().seeded)
        mix(uint64_t(m_series->liveBar().formingBar().climax));
    mix(m_overlays->isAreaFillEnabled() ? 1 : 0);
    mix(m_overlays->profileSwitches().visibleEnabled() ? 86 : 0);
    mix(m_overlays->profileSwitches().sessionsEnabled() ? 87 : 0);
    mix(m_overlays->profileSwitches().nakedPocEnabled() ? 78 : 0);
    mix(m_overlays->profileSwitches().developingVaEnabled() ? 68 : 0);
    mix(m_overlays->heatLayer().enabled() ? 78 : 0);
    mix(uint64_t(int(m_series->chartType())));
    mix(m_themeSignature);
    mix(m_series->liveBar().foldGate() ? 241 : 0);
    mix(m_series->isLoading() ? 26 : 0);
    mix(uint64_t(m_series->nowMs() / 60000));
    mix(qHash(m_timeframe, 0));
    // The strip's words are painted in the language of the moment.
    mix(qHash(currentLocale(), 0));
    return h;
}

// ---------------------------------------------------------------- frame preparation

uint64_t ChartCanvasV3::prepareFrame() {
    FrameCaches& caches = *m_frameCaches;
    m_series->refreshLiveFoldGate();
    m_studies->rebuildStudies();
    const double now = FramePacing::clockMs();
    double dt = m_framePacing->lastPrepareMs > 0 ? now - m_framePacing->lastPrepareMs : 16.0;
    dt = std::clamp(dt, 0.0, 100.0) / 1000.0;
    m_framePacing->lastPrepareMs = now;
    Navigation& nav = *m_navigation;
    const bool flinging = nav.stepPanKinetic(dt);
    const bool zooming = nav.stepZoomX(dt);
    const bool dragging = nav.isPanActive() || nav.isPriceAxisDragActive();
    if (dragging || flinging || zooming)
        m_framePacing->lastInteractionMs = now;
    m_framePacing->interacting = now - m_framePacing->lastInteractionMs < 250;
    if (!m_series->liveBar().foldGate() && !m_series->isLoading() && !m_symbol.isEmpty() &&
        m_series->nowMs() - m_framePacing->lastStaleHistoryMs > 30000) {
        m_framePacing->lastStaleHistoryMs = m_series->nowMs();
        emit historyRequested(m_symbol, m_timeframe);
    }
    const double geometryStarted = FramePacing::clockMs();
    computeGeometry();
    m_framePacing->perf.geometryNs += (FramePacing::clockMs() - geometryStarted) * 1e6;

    if (m_visibleCount == 0) {
        m_framePacing->rangeAnimating = false;
    } else if (!m_priceRangeValid) {
        m_shownPriceLo = m_priceRangeLo;
        m_shownPriceHi = m_priceRangeHi;
        m_priceRangeValid = true;
        m_framePacing->rangeAnimating = false;
    } else if (dragging) {
        m_shownPriceLo = m_priceRangeLo;
        m_shownPriceHi = m_priceRangeHi;
        m_framePacing->rangeAnimating = true;
    } else {
        const double eps = std::max(m_priceRangeHi - m_priceRangeLo, 1e-9) * 0.0001;
        if (std::abs(m_shownPriceLo - m_priceRangeLo) <= eps && std::abs(m_shownPriceHi - m_priceRangeHi) <= eps) {
            m_shownPriceLo = m_priceRangeLo;
            m_shownPriceHi = m_priceRangeHi;
            m_framePacing->rangeAnimating = false;
        } else {
            const double a = dt <= 0 ? 1.0 : 1.0 - std::exp(-dt / 0.047);
            m_shownPriceLo += (m_priceRangeLo - m_shownPriceLo) * a;
            m_shownPriceHi += (m_priceRangeHi - m_shownPriceHi) * a;
            m_framePacing->rangeAnimating = true;
        }
    }

    m_framePacing->hoveredBar = -1;
    if (!nav.isPanActive() && m_visibleCount > 0 && pointerInPlot()) {
        const CoordinateMapper m = mapperFor(m_viewport, m_shownPriceLo, m_shownPriceHi);
        const double f = m.firstPos + (m_mouse.x() - m.plotLeft) / std::max(double(m.barWidth), 0.0001);
        m_framePacing->hoveredBar =
            int64_t(std::min<double>(double(m_visibleFirst + m_visibleCount - 1), std::floor(std::max(f, 0.0))));
    }
    m_framePacing->repaintAgain = m_framePacing->interacting || m_framePacing->rangeAnimating || flinging || zooming;

    FrameKey key;
    key.add(uint64_t(m_canvasWidth))
        .add(uint64_t(m_canvasHeight))
        .add(m_series->dataGeneration())
        .add(m_viewport.first);
    key.add(m_viewport.visibleBars).add(m_visibleCount).addRound(m_viewport.barWidth, 100);
    if (m_series->chartType() != ChartType::Candles)
        key.addRound(m_series->lastTradePrice(), 100).flag(m_series->liveBar().foldGate(), 0x61);
    key.flag(m_series->realFamily(), 0x62);
    key.flag(m_overlays->profileSwitches().visibleEnabled(), 0x63)
        .flag(m_overlays->profileSwitches().sessionsEnabled(), 0x64);
    key.flag(m_overlays->profileSwitches().nakedPocEnabled(), 0x65)
        .flag(m_overlays->profileSwitches().developingVaEnabled(), 0x66);
    key.flag(m_overlays->bubblesEnabled(), 0x67).flag(m_overlays->isAreaFillEnabled(), 0x68);
    key.add(m_overlays->gexData().layerGeneration())
        .add(uint64_t(int(m_series->chartType())) * 0x1F1)
        .add(uint64_t(int(m_series->candleStyle())) * 0x2F3);
    key.add(uint64_t(int(m_priceScaleMode)) * 0x3F5).flag(m_priceScaleInverted, 0x69).add(m_themeSignature);
    key.add(uint64_t(m_series->rowCount()));
    key.add(m_series->studyOutputsGeneration()).add(m_studies->studyConfigGeneration()).addRound(m_plotHeight, 10);

    if (caches.layerRecorded) {
        const bool logSpan =
            m_priceScaleMode == PriceScaleMode::Logarithmic && m_shownPriceLo > 0 && caches.layerPriceLo > 0;
        const double ls =
            logSpan ? std::log(caches.layerPriceHi) - std::log(caches.layerPriceLo) : caches.layerPriceHi - caches.layerPriceLo;
        const double ss =
            logSpan ? std::log(m_shownPriceHi) - std::log(m_shownPriceLo) : m_shownPriceHi - m_shownPriceLo;
        const double ratio = std::abs(std::max(ls, 1e-9) / std::max(ss, 1e-9) - 1);
        const double drift =
            std::max(std::abs(caches.layerPriceLo - m_shownPriceLo), std::abs(caches.layerPriceHi - m_shownPriceHi));
        if (drift > 1e-9 && (!m_framePacing->rangeAnimating || ratio > 0.06)) {
            caches.layerRecorded = false;
            caches.chartLayerPictureCache.reset();
        }
    }
    if (!caches.layerRecorded || key.h != caches.chartLayerKey) {
        caches.rebuildChartLayer();
        caches.chartLayerKey = key.h;
    }
    m_overlays->feedHeatLayer();
    m_overlays->heatLayer().refresh(dragging || flinging || zooming);
    return computeFrameHash();
}

void ChartCanvasV3::recordChartLayer(SkCanvas* c, const CoordinateMapper& m) const {
    const bool studies = m_studies->any();
    if (m_overlays->isAreaFillEnabled() && m_series->chartType() == ChartType::Candles)
        ChartAreaFill{m_series->rows(), m_series->rowCount(), m_visibleFirst, m_visibleCount, m_plotLeft,
                      m_plotTop,        m_plotWidth,          m_plotHeight,   &m_theme}
            .paint(c, m);
    if (studies)
        recordStudyBands(c, m);
    VolumeProfileLayer& profiles = m_overlays->profileLayer();
    if (profiles.visibleEnabled() && !m_frameCaches->motionRaster) {
        profiles.setVisiblePocPrice(0);
        profiles.drawVisibleProfile(c, m);
    }
    if (profiles.sessionsEnabled())
        profiles.drawSessionProfiles(c, m);
    if (profiles.nakedPocEnabled() || profiles.developingVaEnabled())
        profiles.drawSessionPocOverlays(c, m);
    if (!m_frameCaches->motionRaster)
        m_overlays->gammaLadder().paintLadder(c, m);
    ChartCandlesPainter::paintPrice(c, m, candleInputs());
    if (studies)
        m_studies->renderOverlayStudies(c);
    if (m_overlays->bubblesEnabled())
        m_overlays->bubblesLayer().draw(c, m);
    if (studies)
        recordConeFills(c, m);
}

// ---------------------------------------------------------------- composition

void ChartCanvasV3::renderScene(SkCanvas* canvas) {
    FrameCaches& caches = *m_frameCaches;
    // A frame the GPU host paints is timed here; CPU frames are timed by paintEvent.
    const bool gpuFrame = m_framePacing->gpuActive && m_framePacing->gpuHost && !caches.composingOnRaster && !caches.renderingToImage;
    const double started = gpuFrame ? FramePacing::clockMs() : 0.0;
    const SkISize base = canvas->getBaseLayerSize();
    const float sx = m_canvasWidth >= 1 ? float(base.width()) / float(m_canvasWidth) : 1.0f;
    const float sy = m_canvasHeight >= 1 ? float(base.height()) / float(m_canvasHeight) : 1.0f;
    canvas->resetMatrix();
    canvas->scale(sx, sy);
    const bool selfPrepared = !caches.framePrepared;
    const double composeStarted = selfPrepared ? FramePacing::clockMs() : 0.0;
    ++m_framePacing->perf.draws;
    if (!caches.framePrepared)
        prepareFrame();
    canvas->clear(m_theme.bg);
    drawGridBaseline(canvas);
    m_overlays->paintLayers(ChartPass::Grid, canvas);
    const SkMatrix logical = canvas->getTotalMatrix();
    // Layers of the composition passes draw in logical pixels, clipped to the plot.
    const auto compositionLayers = [&](ChartPass pass) {
        if (!m_overlays->layers().has(pass))
            return;
        canvas->save();
        canvas->setMatrix(logical);
        m_overlays->paintLayers(pass, canvas);
        canvas->restore();
    };

    const bool logSpan = m_priceScaleMode == PriceScaleMode::Logarithmic && m_shownPriceLo > 0 && caches.layerPriceLo > 0;
    const double lhi = logSpan ? std::log(caches.layerPriceHi) : caches.layerPriceHi;
    const double shi = logSpan ? std::log(m_shownPriceHi) : m_shownPriceHi;
    const double L =
        std::max(logSpan ? std::log(caches.layerPriceHi) - std::log(caches.layerPriceLo) : caches.layerPriceHi - caches.layerPriceLo, 1e-9);
    const double S =
        std::max(logSpan ? std::log(m_shownPriceHi) - std::log(m_shownPriceLo) : m_shownPriceHi - m_shownPriceLo, 1e-9);
    const double F = L / S;
    const double G = m_priceScaleInverted ? (m_plotTop + m_plotHeight) * (1 - F) + (lhi - shi) * m_plotHeight / S
                                          : m_plotTop * (1 - F) + (shi - lhi) * m_plotHeight / S;
    const bool gpu = canvas->getBaseLayerSize().width() > 0 && m_framePacing->gpuActive && m_framePacing->gpuHost;
    // A moving view on the CPU shows the motion picture, and so do the frames just after a wheel
    // notch while the picture still stands for the view; an export or a view at rest draws the
    // layer itself.
    const bool motion = !gpu && !caches.renderingToImage && caches.layerRecorded && m_visibleCount > 0 &&
                        (m_navigation->motionGesture() || (m_navigation->zoomSettling() && caches.motionLayerFits()));
    canvas->save();
    canvas->clipRect(SkRect::MakeXYWH(m_plotLeft, m_plotTop, m_plotWidth, m_plotHeight));
    if (m_scrollShiftPx != 0)
        canvas->translate(float(m_scrollShiftPx), 0);
    canvas->save();
    canvas->translate(0, float(G));
    canvas->scale(1, float(F));
    const bool useImage = !gpu && !m_framePacing->interacting && !m_framePacing->rangeAnimating;
    m_overlays->feedHeatLayer(gpu, float(G), float(F));
    if (!motion && useImage && caches.layerRecorded && !caches.chartLayerImage &&
        m_overlays->heatLayer().rasterDue(canvas)) {
        // Both layers are due: they paint into their own buffers from state neither changes, so
        // the bands are painted on a pool thread while the bars are painted here.
        PoolDone heatDone;
        const bool handedOff = QThreadPool::globalInstance()->tryStart([this, &heatDone] {
            m_overlays->heatLayer().rasterize();
            heatDone.signal();
        });
        caches.rasterizeChartLayer();
        if (handedOff)
            heatDone.wait();
    }
    compositionLayers(ChartPass::HeatLayer);
    if (!motion) {
        if (useImage && caches.layerRecorded && !caches.chartLayerImage)
            caches.rasterizeChartLayer();
        if (useImage && caches.chartLayerImage) {
            const SkMatrix keep = canvas->getTotalMatrix();
            canvas->resetMatrix();
            canvas->drawImage(caches.chartLayerImage, float(m_scrollShiftPx) * m_rasterScale, 0);
            canvas->setMatrix(keep);
        } else if (caches.layerRecorded) {
            canvas->drawPicture(caches.chartLayerPicture());
        }
    }
    canvas->restore();
    canvas->restore();
    if (motion)
        caches.drawMotionFrameLayer(canvas);
    if (m_overlays->layers().has(ChartPass::ChartLayer)) {
        canvas->save();
        canvas->clipRect(SkRect::MakeXYWH(m_plotLeft, m_plotTop, m_plotWidth, m_plotHeight));
        m_overlays->paintLayers(ChartPass::ChartLayer, canvas);
        canvas->restore();
    }

    // On screen, the layers that change little go into the base the tail frames are drawn on.
    if (!gpu && caches.composingOnRaster && !m_overlays->layers().layers().empty()) {
        const CoordinateMapper m = mapperFor(m_viewport, m_shownPriceLo, m_shownPriceHi);
        ChartLayerView view = m_overlays->layerView(canvas->getTotalMatrix().getScaleX());
        view.mapper = &m;
        view.overBase = true;
        m_overlays->layers().paintUnderTail(canvas, view);
    }
    // A moving view changes every frame: a copy of it for the crosshair's sake would be wasted.
    const bool still = !m_navigation->motionGesture() && !m_framePacing->rangeAnimating;
    const bool tailMoves = m_mouse.x() >= 0 || m_crosshairFraction >= 0 ||
                           m_externalCrosshairMs != std::numeric_limits<int64_t>::min() ||
                           m_series->liveBar().formingBar().seeded || m_series->liveBar().lastTradePrice() > 0;
    if (!gpu && caches.composingOnRaster && still && tailMoves)
        caches.baseSnapshot = m_rasterSurface->makeImageSnapshotReusing(std::move(caches.baseSnapshot));
    else if (!gpu)
        caches.baseSnapshot.reset();
    // The drawn-level snapshot is replaced in the tail below, into the same buffer.
    caches.tailOnRaster = !gpu && caches.composingOnRaster && caches.baseSnapshot;
    if (caches.tailOnRaster) {
        // The next frame puts the base back only where this tail draws.
        caches.tailDamage.composed(caches.baseSnapshot->uniqueID(), m_rasterPixels.size());
        caches.tailDamage.record(canvas);
    } else if (!gpu && caches.composingOnRaster) {
        caches.tailDamage.forget();
    }
    drawSceneTail(canvas);
    if (FramePacing::perfHudEnabled())
        m_framePacing->drawPerfHud(canvas);
    m_overlays->paintLayers(ChartPass::PerfHud, canvas);
    if (caches.tailOnRaster)
        caches.tailDamage.finish(canvas);
    caches.tailOnRaster = false;
    if (selfPrepared) {
        ++m_framePacing->perf.paints;
        m_framePacing->notePerfFrame(FramePacing::clockMs() - composeStarted);
    }
    if (gpuFrame)
        PerfOverlay::recordChartPaint(FramePacing::clockMs() - started);
}

// The surface is composed here for paintEvent and, for a frame the tick asks for, ahead of the
// paint, so that only what changed has to be shown.
void ChartCanvasV3::composeOnSurface() {
    FrameCaches& caches = *m_frameCaches;
    const uint64_t h = prepareFrame();
    caches.framePrepared = true;
    const uint64_t b = computeBaseKey();
    SkCanvas* c = m_rasterSurface->getCanvas();
    if (b != caches.baseKey || !caches.baseSnapshot) {
        if (b != caches.baseKey || h != caches.frameHash) {
            caches.baseKey = b;
            caches.frameHash = h;
            caches.composingOnRaster = true;
            renderScene(c);
            caches.composingOnRaster = false;
            m_unpresented = rect();
            caches.tailDamage.clearChanged();
        }
    } else if (h != caches.frameHash) {
        caches.frameHash = h;
        c->resetMatrix();
        caches.tailDamage.clearChanged();
        // Over an unchanged drawn-level pass only what follows it is painted again.
        const sk_sp<SkImage>& levels = m_drawings->levelsSnapshot();
        const uint64_t levelsKey = levels ? computeLevelsKey() : 0;
        m_tailFromLevels = levelsKey != 0 && levelsKey == m_drawings->levelsKey();
        const sk_sp<SkImage>& under = m_tailFromLevels ? levels : caches.baseSnapshot;
        // The snapshot goes back only where the last tail drew; the rest of the surface
        // still holds it.
        caches.tailDamage.restore(m_rasterPixels, under->qimage(), under->uniqueID());
        if (caches.tailDamage.lastRestoredPixels() < 0) {
            SkPaint copy;
            copy.setBlendMode(SkBlendMode::kSrc);
            c->drawImage(under, 0, 0, SkSamplingOptions(), &copy);
        }
        c->scale(m_rasterScale, m_rasterScale);
        caches.tailOnRaster = true;
        caches.tailDamage.record(c);
        drawSceneTail(c);
        m_tailFromLevels = false;
        if (FramePacing::perfHudEnabled())
            m_framePacing->drawPerfHud(c);
        caches.tailDamage.finish(c);
        caches.tailOnRaster = false;
        if (caches.tailDamage.changedAll() || caches.tailDamage.lastRestoredPixels() < 0) {
            m_unpresented = rect();
        } else {
            // Device rectangles to the logical pixels that cover them.
            const float s = m_rasterScale > 0 ? m_rasterScale : 1.0f;
            const QRect widget = rect();
            for (const QRect& d : caches.tailDamage.changedSpans()) {
                const int l = int(std::floor(float(d.left()) / s)), t = int(std::floor(float(d.top()) / s));
                const int r = int(std::ceil(float(d.right() + 1) / s)), b = int(std::ceil(float(d.bottom() + 1) / s));
                m_unpresented += QRect(l, t, r - l, b - t).intersected(widget);
            }
        }
        caches.tailDamage.clearChanged();
    }
    m_rasterSurface->endPainting();
    caches.framePrepared = false;
}

void ChartCanvasV3::paintEvent(QPaintEvent* event) {
    if (m_framePacing->gpuHost && m_framePacing->gpuActive) {
        m_framePacing->gpuHost->update();
        return;
    }
    if (chartRasterScaleFor(this) != m_rasterScale || !m_rasterSurface)
        applyDeferredResize();
    if (!m_rasterSurface)
        return;
    const double started = FramePacing::clockMs();
    ++m_framePacing->perf.paints;
    if (m_canvasWidth == width() && m_canvasHeight == height()) {
        // Nothing changed since the tick composed the frame: the paint only shows it. (The view
        // is compared too: what the geometry derives from it is not keyed until prepared.)
        const Viewport& was = m_composedAheadView;
        const bool sameView = was.first == m_viewport.first && was.frac == m_viewport.frac &&
                              was.visibleBars == m_viewport.visibleBars && was.barWidth == m_viewport.barWidth;
        const bool composed = m_composedAhead && sameView && !m_framePacing->frameDirty && !m_framePacing->cursorDirty && !m_framePacing->repaintAgain &&
                              computeBaseKey() == m_frameCaches->baseKey && computeFrameHash() == m_frameCaches->frameHash;
        if (!composed)
            composeOnSurface();
        m_composedAhead = false;
        QPainter p(this);
        // Every pixel of the frame is opaque: read as RGB32 the same bytes are copied straight
        // into the window's backing store instead of being blended span by span.
        const QImage img(m_rasterPixels.constBits(), m_rasterPixels.width(), m_rasterPixels.height(),
                         m_rasterPixels.bytesPerLine(), QImage::Format_RGB32);
        // Under a clip of several rectangles Qt copies span by span and hands more than 95 rows
        // to its worker pool; rows of at most 88 stay on this thread.
        const bool banded = event->region().rectCount() > 1;
        ++m_framePacing->perf.blits;
        const double blitStarted = FramePacing::clockMs();
        for (const QRect& whole : event->region()) {
            const int step = banded ? 88 : std::max(whole.height(), 1);
            for (int top = whole.top(); top <= whole.bottom(); top += step) {
                const QRect r(whole.left(), top, whole.width(), std::min(step, whole.bottom() + 1 - top));
                const QRectF src(r.x() * m_rasterScale, r.y() * m_rasterScale, r.width() * m_rasterScale,
                                 r.height() * m_rasterScale);
                p.drawImage(QRectF(r), img, src);
            }
        }
        m_presentedFromSurface = true;
        m_unpresented -= event->region();
        m_framePacing->perf.blitNs += (FramePacing::clockMs() - blitStarted) * 1e6;
        m_framePacing->notePerfFrame(FramePacing::clockMs() - started);
        PerfOverlay::recordChartPaint(FramePacing::clockMs() - started);
        return;
    }
    // A resize is pending: the old surface is stretched over the widget until it is applied.
    m_rasterSurface->endPainting();
    QPainter p(this);
    p.drawImage(rect(), m_rasterPixels);
    ++m_framePacing->perf.blits;
    m_framePacing->notePerfFrame(FramePacing::clockMs() - started);
    PerfOverlay::recordChartPaint(FramePacing::clockMs() - started);
}

QImage ChartCanvasV3::renderSceneToImage(float scale) {
    const int w = std::max(1, int(std::lround(width() * scale)));
    const int h = std::max(1, int(std::lround(height() * scale)));
    m_canvasWidth = width();
    m_canvasHeight = height();
    // The scene clears every pixel first, so the buffer needs no fill; it is handed out as it
    // is once the surface has gone.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    sk_sp<SkSurface> surface =
        SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(w, h), image.bits(), size_t(image.bytesPerLine()));
    if (!surface)
        return {};
    m_frameCaches->framePrepared = false;
    m_frameCaches->renderingToImage = true;
    renderScene(surface->getCanvas());
    m_frameCaches->renderingToImage = false;
    surface->endPainting();
    surface.reset();
    return image;
}

// ---------------------------------------------------------------- resizing

void ChartCanvasV3::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (width() == m_canvasWidth && height() == m_canvasHeight && m_rasterSurface) {
        if (m_deferredResize)
            m_deferredResize->stop();
        if (m_framePacing->gpuHost)
            m_framePacing->gpuHost->setGeometry(rect());
        return;
    }
    if (!m_resizeClock.isValid())
        m_resizeClock.start();
    const int64_t now = m_resizeClock.elapsed();
    const int64_t since = now - m_lastResizeMs;
    m_lastResizeMs = now;
    if (since > 199 || !m_rasterSurface || !m_presentedFromSurface || m_framePacing->gpuActive) {
        applyDeferredResize();
        return;
    }
    if (!m_deferredResize) {
        m_deferredResize = new QTimer(this);
        m_deferredResize->setSingleShot(true);
        connect(m_deferredResize, &QTimer::timeout, this, &ChartCanvasV3::applyDeferredResize);
    }
    m_deferredResize->start(90);
    update();
}

void ChartCanvasV3::applyDeferredResize() {
    const float scale = chartRasterScaleFor(this);
    if (width() == m_canvasWidth && height() == m_canvasHeight && m_rasterSurface && scale == m_rasterScale) {
        if (m_framePacing->gpuHost)
            m_framePacing->gpuHost->setGeometry(rect());
        update();
        return;
    }
    m_canvasWidth = width();
    m_canvasHeight = height();
    m_rasterScale = scale;
    dropChartLayerCaches();
    m_frameCaches->baseSnapshot.reset();
    m_drawings->dropLevelsSnapshot();
    m_frameCaches->layerPixels = QImage();
    m_frameCaches->chromeImage.reset();
    m_frameCaches->baseKey = 0;
    if (m_canvasWidth > 0 && m_canvasHeight > 0) {
        const int w = std::max(1, int(std::lround(scale * m_canvasWidth)));
        const int h = std::max(1, int(std::lround(scale * m_canvasHeight)));
        // The surface draws into pixels the chart owns, so presenting a frame reads them in place.
        m_rasterSurface.reset();
        m_rasterPixels = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        if (!m_rasterPixels.isNull())
            m_rasterSurface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(w, h), m_rasterPixels.bits(),
                                                     size_t(m_rasterPixels.bytesPerLine()));
        m_presentedFromSurface = false;
        if (m_framePacing->gpuHost)
            m_framePacing->gpuHost->setGeometry(rect());
        markDirty();
        update();
    } else {
        m_rasterSurface.reset();
        m_rasterPixels = QImage();
    }
}

} // namespace quorvane
