// The chart's frame: the scene's keys of the layer caches and its frame preparation, the host's
// composition of the passes (renderScene), presentation, resizing (onto the surface) and the GPU
// path.
#include <QScopeGuard>
#include <QTimer>

#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3Layers.h"
#include "chart/ChartCanvasV3Scene.h"
#include "chart/ChartCanvasV3View.h"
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
#include "chart/ChartCanvasV3Surface.h"
#include "chart/FrameKey.h"
#include "chart/ChartOptionsChain.h"
#include "chart/ChartPictureLayer.h"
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

// ---------------------------------------------------------------- keys

uint64_t ChartCanvasV3::Scene::computeBaseKey() const {
    const View& view = *m_chart.m_view;
    FrameKey k;
    k.add(computeChromeKey())
        .add(view.viewport.first)
        .add(uint64_t(int64_t(view.scrollShiftPx)))
        .flag(m_chart.m_framePacing->interacting, 0x51);
    // A moving view shows the drawings and the layer moved; the frame after it paints them where
    // they lie.
    k.flag(m_chart.m_navigation->motionGesture(), 0x50);
    if (m_chart.m_series->chartType() != ChartType::Candles) {
        k.addRound(m_chart.m_series->liveBar().lastTradePrice(), 100);
        if (m_chart.m_series->liveBar().formingBar().seeded) {
            k.addRound(m_chart.m_series->liveBar().formingBar().haOpen, 100)
                .addRound(m_chart.m_series->liveBar().formingBar().haHigh, 100);
            k.addRound(m_chart.m_series->liveBar().formingBar().haLow, 100)
                .addRound(m_chart.m_series->liveBar().formingBar().haClose, 100);
        }
    }
    k.add(m_chart.m_drawings->hoverGeneration())
        .add(m_chart.m_overlays->sceneObjectsGeneration())
        .add(m_chart.m_drawings->drawGeneration())
        .add(m_chart.m_overlays->gexData().generation());
    k.add(m_chart.m_overlays->econGeneration()).add(m_chart.m_overlays->gexData().layerGeneration()).flag(m_chart.m_overlays->isPriceLimitsEnabled(), 0x7A);
    // The layer inputs too: a base composed before the layer changed must never be reused. The
    // generations of data, study outputs, depth heat and period levels and the number of
    // adopted background rasters all change what lies below the tail.
    k.add(m_chart.m_frameCaches->chartLayerKey)
        .add(m_chart.m_series->dataGeneration())
        .add(m_chart.m_series->studyOutputsGeneration())
        .add(m_chart.m_overlays->heatLayer().generation());
    k.add(m_chart.periodLevelsGeneration())
        .add(m_chart.m_frameCaches->adoptedImages)
        .add(m_chart.m_frameCaches->layerDrops);
    k.addD(view.shownPriceLo).addD(view.shownPriceHi);
    return k.h;
}

uint64_t ChartCanvasV3::Scene::computeLevelsKey() const {
    const uint64_t drawings = computeDrawingsKey();
    if (drawings == 0)
        return 0;
    FrameKey k;
    k.add(drawings);
    // The forming candle is painted below the drawings.
    const ChartLiveBar::FormingBar& f = m_chart.m_series->liveBar().formingBar();
    k.flag(f.seeded, 0x46);
    if (f.seeded) {
        k.addD(f.haOpen).addD(f.haHigh).addD(f.haLow).addD(f.haClose);
        k.addD(f.realOpen).addD(f.realHigh).addD(f.realLow).addD(f.realClose).addD(f.volume);
        k.add(uint64_t(int64_t(f.climax))).add(uint64_t(f.time));
    }
    k.add(uint64_t(int(m_chart.m_series->candleStyle())));
    // So are the last stretches of the study lines.
    k.add(m_chart.m_studies->studyLiveGeneration());
    return k.h == 0 ? 1 : k.h;
}

// Everything the drawn-level pass reads; zero while a tool preview or a measurement follows the
// pointer, which the pass draws on every move.
uint64_t ChartCanvasV3::Scene::computeDrawingsKey() const {
    const uint64_t content = m_chart.m_drawings->contentKey();
    if (content == 0)
        return 0;
    FrameKey k;
    k.add(computeBaseKey()).add(content);
    return k.h == 0 ? 1 : k.h;
}

uint64_t ChartCanvasV3::Scene::computeFrameHash() const {
    const View& view = *m_chart.m_view;
    FrameKey k;
    k.add(computeBaseKey()).add(uint64_t(int64_t(view.mouse.x()))).add(uint64_t(int64_t(view.mouse.y())));
    k.addRound(view.crosshairFraction, 1000)
        .add(uint64_t(view.externalCrosshairMs))
        .add(uint64_t(m_chart.m_framePacing->hoveredBar));
    k.addRound(m_chart.m_series->liveBar().lastTradePrice(), 100).add(m_chart.m_studies->studyLiveGeneration());
    const ChartLiveBar::FormingBar& f = m_chart.m_series->liveBar().formingBar();
    if (f.seeded) {
        k.addRound(f.haOpen, 100).addRound(f.haHigh, 100).addRound(f.haLow, 100).addRound(f.haClose, 100);
        k.addRound(f.realHigh, 100).addRound(f.realLow, 100).addRound(f.realClose, 100).addRound(f.volume, 1);
    }
    const int64_t fixed = fixedNowMsRef();
    const int64_t now = fixed != 0 ? fixed : m_chart.m_series->nowMs();
    if (!m_chart.m_series->isFilmMode() && m_chart.m_series->liveBar().foldGate() &&
        m_chart.m_series->tfDurationMs() >= 1 && m_chart.m_series->tfDurationMs() <= 86399999)
        k.add(uint64_t(now / 1000));
    if (m_chart.m_overlays->isPriceLimitsEnabled())
        k.add(uint64_t(now / 60000));
    return k.h;
}

uint64_t ChartCanvasV3::Scene::computeChromeKey() const {
    const View& view = *m_chart.m_view;
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001b3ull; };
    const auto round = [](double v) { return uint64_t(int64_t(std::llround(v))); };
    mix(uint64_t(m_chart.width()));
    mix(uint64_t(m_chart.height()));
    mix(m_chart.m_studies->studyConfigGeneration());
    if (m_chart.m_studies->any()) {
        mix(m_chart.m_series->dataGeneration());
        mix(m_chart.m_series->studyOutputsGeneration());
        mix(m_chart.m_studies->optionsChain().chainGeneration());
        // Overlays that follow the live price or the clock are redrawn with them, and with the
        // studies' values at the forming bar (session levels, the trend panel).
        if (m_chart.m_studies->hasViewportAnchoredChromeStudy()) {
            mix(round(100 * m_chart.m_series->liveBar().lastTradePrice()));
            mix(m_chart.m_studies->studyLiveGeneration());
        }
        // The cones and the greeks are left out while the chart or its price axis is dragged.
        mix(m_chart.m_navigation->isPanActive() || m_chart.m_navigation->isPriceAxisDragActive() ? 0x44 : 0);
    }
    mix(m_chart.m_overlays->compareGeneration());
    mix(uint64_t(int(view.priceScaleMode)) * 20931 + (view.priceScaleInverted ? 1 : 0));
    mix(round(1000 * view.percentBase));
    mix(view.visibleCount);
    mix(m_chart.m_series->rowCount());
    mix(round(100 * view.effectiveBarWidth));
    mix(round(1000 * view.priceZoomFactor()));
    mix(round(1000 * view.pricePanFactor()));
    mix(m_chart.m_active ? 1 : 0);
    mix(uint64_t(m_chart.linkGroup));
    mix(qHash(m_chart.displaySymbol().isEmpty() ? m_chart.m_symbol : m_chart.displaySymbol(), 0));
    mix(m_chart.isChromeLocked() ? 199 : 0);
    mix(m_chart.datesHidden() ? 311 : 0);
    // The toolbar strip in the chrome shows the chart type, the timeframe and the drawing tool.
    mix(uint64_t(int(m_chart.m_drawings->drawTool())) * 7919 + uint64_t(int(m_chart.m_series->chartType())));
    mix(qHash(m_chart.m_timeframe, 0));
    mix(round(1000 * view.shownPriceLo));
    mix(round(1000 * view.shownPriceHi));
    if (m_chart.m_series->liveBar().formingBar().seeded)
        mix(uint64_t(m_chart.m_series->liveBar().formingBar().climax));
    mix(m_chart.isAreaFillEnabled() ? 1 : 0);
    mix(m_chart.m_overlays->profileLayer().visibleEnabled() ? 86 : 0);
    mix(m_chart.m_overlays->profileLayer().sessionsEnabled() ? 87 : 0);
    mix(m_chart.m_overlays->profileLayer().nakedPocEnabled() ? 78 : 0);
    mix(m_chart.m_overlays->profileLayer().developingVaEnabled() ? 68 : 0);
    mix(m_chart.m_overlays->heatLayer().enabled() ? 78 : 0);
    mix(uint64_t(int(m_chart.m_series->chartType())));
    mix(m_chart.m_themeSignature);
    mix(m_chart.m_series->liveBar().foldGate() ? 241 : 0);
    mix(m_chart.m_series->isLoading() ? 26 : 0);
    mix(uint64_t(m_chart.m_series->nowMs() / 60000));
    mix(qHash(m_chart.m_timeframe, 0));
    // The strip's words are painted in the language of the moment.
    mix(qHash(currentLocale(), 0));
    return h;
}

// ---------------------------------------------------------------- frame preparation

uint64_t ChartCanvasV3::Scene::prepareFrame() {
    View& view = *m_chart.m_view;
    FrameCaches& caches = *m_chart.m_frameCaches;
    m_chart.m_series->refreshLiveFoldGate();
    m_chart.m_studies->rebuildStudies();
    const double now = FramePacing::clockMs();
    double dt = m_chart.m_framePacing->lastPrepareMs > 0 ? now - m_chart.m_framePacing->lastPrepareMs : 16.0;
    dt = std::clamp(dt, 0.0, 100.0) / 1000.0;
    m_chart.m_framePacing->lastPrepareMs = now;
    Navigation& nav = *m_chart.m_navigation;
    const bool flinging = nav.stepPanKinetic(dt);
    const bool zooming = nav.stepZoomX(dt);
    const bool dragging = nav.isPanActive() || nav.isPriceAxisDragActive();
    if (dragging || flinging || zooming)
        m_chart.m_framePacing->lastInteractionMs = now;
    m_chart.m_framePacing->interacting = now - m_chart.m_framePacing->lastInteractionMs < 250;
    if (!m_chart.m_series->liveBar().foldGate() && !m_chart.m_series->isLoading() && !m_chart.m_symbol.isEmpty() &&
        m_chart.m_series->nowMs() - m_chart.m_framePacing->lastStaleHistoryMs > 30000) {
        m_chart.m_framePacing->lastStaleHistoryMs = m_chart.m_series->nowMs();
        emit m_chart.historyRequested(m_chart.m_symbol, m_chart.m_timeframe);
    }
    const double geometryStarted = FramePacing::clockMs();
    view.computeGeometry();
    m_chart.m_framePacing->perf.geometryNs += (FramePacing::clockMs() - geometryStarted) * 1e6;

    if (view.visibleCount == 0) {
        m_chart.m_framePacing->rangeAnimating = false;
    } else if (!view.priceRangeValid) {
        view.shownPriceLo = view.priceRangeLo;
        view.shownPriceHi = view.priceRangeHi;
        view.priceRangeValid = true;
        m_chart.m_framePacing->rangeAnimating = false;
    } else if (dragging) {
        view.shownPriceLo = view.priceRangeLo;
        view.shownPriceHi = view.priceRangeHi;
        m_chart.m_framePacing->rangeAnimating = true;
    } else {
        const double eps = std::max(view.priceRangeHi - view.priceRangeLo, 1e-9) * 0.0001;
        if (std::abs(view.shownPriceLo - view.priceRangeLo) <= eps &&
            std::abs(view.shownPriceHi - view.priceRangeHi) <= eps) {
            view.shownPriceLo = view.priceRangeLo;
            view.shownPriceHi = view.priceRangeHi;
            m_chart.m_framePacing->rangeAnimating = false;
        } else {
            const double a = dt <= 0 ? 1.0 : 1.0 - std::exp(-dt / 0.047);
            view.shownPriceLo += (view.priceRangeLo - view.shownPriceLo) * a;
            view.shownPriceHi += (view.priceRangeHi - view.shownPriceHi) * a;
            m_chart.m_framePacing->rangeAnimating = true;
        }
    }

    m_chart.m_framePacing->hoveredBar = -1;
    if (!nav.isPanActive() && view.visibleCount > 0 && view.pointerInPlot()) {
        const CoordinateMapper m = view.mapperFor(view.viewport, view.shownPriceLo, view.shownPriceHi);
        const double f = m.firstPos + (view.mouse.x() - m.plotLeft) / std::max(double(m.barWidth), 0.0001);
        m_chart.m_framePacing->hoveredBar =
            int64_t(std::min<double>(double(view.visibleFirst + view.visibleCount - 1), std::floor(std::max(f, 0.0))));
    }
    m_chart.m_framePacing->repaintAgain =
        m_chart.m_framePacing->interacting || m_chart.m_framePacing->rangeAnimating || flinging || zooming;

    FrameKey key;
    key.add(uint64_t(m_chart.m_surface->canvasWidth))
        .add(uint64_t(m_chart.m_surface->canvasHeight))
        .add(m_chart.m_series->dataGeneration())
        .add(view.viewport.first);
    key.add(view.viewport.visibleBars).add(view.visibleCount).addRound(view.viewport.barWidth, 100);
    if (m_chart.m_series->chartType() != ChartType::Candles)
        key.addRound(m_chart.m_series->liveBar().lastTradePrice(), 100)
            .flag(m_chart.m_series->liveBar().foldGate(), 0x61);
    key.flag(m_chart.m_series->realFamily(), 0x62);
    key.flag(m_chart.m_overlays->profileLayer().visibleEnabled(), 0x63).flag(m_chart.m_overlays->profileLayer().sessionsEnabled(), 0x64);
    key.flag(m_chart.m_overlays->profileLayer().nakedPocEnabled(), 0x65).flag(m_chart.m_overlays->profileLayer().developingVaEnabled(), 0x66);
    key.flag(m_chart.m_overlays->bubblesLayer().enabled(), 0x67).flag(m_chart.isAreaFillEnabled(), 0x68);
    key.add(m_chart.m_overlays->gexData().layerGeneration())
        .add(uint64_t(int(m_chart.m_series->chartType())) * 0x1F1)
        .add(uint64_t(int(m_chart.m_series->candleStyle())) * 0x2F3);
    key.add(uint64_t(int(view.priceScaleMode)) * 0x3F5)
        .flag(view.priceScaleInverted, 0x69)
        .add(m_chart.m_themeSignature);
    key.add(uint64_t(m_chart.m_series->rowCount()));
    key.add(m_chart.m_series->studyOutputsGeneration())
        .add(m_chart.m_studies->studyConfigGeneration())
        .addRound(view.plotHeight, 10);

    if (caches.layerRecorded) {
        const bool logSpan =
            view.priceScaleMode == PriceScaleMode::Logarithmic && view.shownPriceLo > 0 && caches.layerPriceLo > 0;
        const double ls =
            logSpan ? std::log(caches.layerPriceHi) - std::log(caches.layerPriceLo) : caches.layerPriceHi - caches.layerPriceLo;
        const double ss =
            logSpan ? std::log(view.shownPriceHi) - std::log(view.shownPriceLo) : view.shownPriceHi - view.shownPriceLo;
        const double ratio = std::abs(std::max(ls, 1e-9) / std::max(ss, 1e-9) - 1);
        const double drift = std::max(std::abs(caches.layerPriceLo - view.shownPriceLo),
                                      std::abs(caches.layerPriceHi - view.shownPriceHi));
        if (drift > 1e-9 && (!m_chart.m_framePacing->rangeAnimating || ratio > 0.06)) {
            caches.layerRecorded = false;
            caches.chartLayerPictureCache.reset();
        }
    }
    if (!caches.layerRecorded || key.h != caches.chartLayerKey) {
        caches.rebuildChartLayer();
        caches.chartLayerKey = key.h;
    }
    m_chart.m_overlays->feedHeatLayer();
    m_chart.m_overlays->heatLayer().refresh(dragging || flinging || zooming);
    return computeFrameHash();
}

void ChartCanvasV3::Scene::recordChartLayer(SkCanvas* c, const CoordinateMapper& m) const {
    const View& view = *m_chart.m_view;
    const bool studies = m_chart.m_studies->any();
    if (m_chart.isAreaFillEnabled() && m_chart.m_series->chartType() == ChartType::Candles)
        ChartAreaFill{m_chart.m_series->rows(),
                      m_chart.m_series->rowCount(),
                      view.visibleFirst,
                      view.visibleCount,
                      view.plotLeft,
                      view.plotTop,
                      view.plotWidth,
                      view.plotHeight,
                      &m_chart.m_theme}
            .paint(c, m);
    if (studies)
        recordStudyBands(c, m);
    VolumeProfileLayer& profiles = m_chart.m_overlays->profileLayer();
    if (profiles.visibleEnabled() && !m_chart.m_frameCaches->motionRaster) {
        profiles.setVisiblePocPrice(0);
        profiles.drawVisibleProfile(c, m);
    }
    if (profiles.sessionsEnabled())
        profiles.drawSessionProfiles(c, m);
    if (profiles.nakedPocEnabled() || profiles.developingVaEnabled())
        profiles.drawSessionPocOverlays(c, m);
    if (!m_chart.m_frameCaches->motionRaster)
        m_chart.m_overlays->gammaLadder().paintLadder(c, m);
    ChartCandlesPainter::paintPrice(c, m, m_chart.candleInputs());
    if (studies)
        m_chart.m_studies->renderOverlayStudies(c);
    if (m_chart.m_overlays->bubblesLayer().enabled())
        m_chart.m_overlays->bubblesLayer().draw(c, m);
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
    const float sx = m_surface->canvasWidth >= 1 ? float(base.width()) / float(m_surface->canvasWidth) : 1.0f;
    const float sy = m_surface->canvasHeight >= 1 ? float(base.height()) / float(m_surface->canvasHeight) : 1.0f;
    canvas->resetMatrix();
    canvas->scale(sx, sy);
    const bool selfPrepared = !caches.framePrepared;
    const double composeStarted = selfPrepared ? FramePacing::clockMs() : 0.0;
    ++m_framePacing->perf.draws;
    if (!caches.framePrepared)
        m_scene->prepareFrame();
    canvas->clear(m_theme.bg);
    m_overlays->feedGrid();
    m_overlays->paintLayers(ChartPass::Grid, canvas);
    // The chart layer is drawn scaled from the price range it was recorded at to the one shown.
    ChartPictureLayer::Inputs comp;
    const bool logSpan =
        m_view->priceScaleMode == PriceScaleMode::Logarithmic && m_view->shownPriceLo > 0 && caches.layerPriceLo > 0;
    const double lhi = logSpan ? std::log(caches.layerPriceHi) : caches.layerPriceHi;
    const double shi = logSpan ? std::log(m_view->shownPriceHi) : m_view->shownPriceHi;
    const double L =
        std::max(logSpan ? std::log(caches.layerPriceHi) - std::log(caches.layerPriceLo) : caches.layerPriceHi - caches.layerPriceLo, 1e-9);
    const double S = std::max(logSpan ? std::log(m_view->shownPriceHi) - std::log(m_view->shownPriceLo)
                                      : m_view->shownPriceHi - m_view->shownPriceLo,
                              1e-9);
    comp.scaleY = L / S;
    comp.shiftY = m_view->priceScaleInverted
                      ? (m_view->plotTop + m_view->plotHeight) * (1 - comp.scaleY) + (lhi - shi) * m_view->plotHeight / S
                      : m_view->plotTop * (1 - comp.scaleY) + (shi - lhi) * m_view->plotHeight / S;
    const bool gpu = canvas->getBaseLayerSize().width() > 0 && m_framePacing->gpuActive && m_framePacing->gpuHost;
    // A moving view on the CPU shows the motion picture, and so do the frames just after a wheel
    // notch while the picture still stands for the view; an export or a view at rest draws the
    // layer itself.
    comp.motion = !gpu && !caches.renderingToImage && caches.layerRecorded && m_view->visibleCount > 0 &&
                  (m_navigation->motionGesture() || (m_navigation->zoomSettling() && caches.motionLayerFits()));
    comp.useImage = !gpu && !m_framePacing->interacting && !m_framePacing->rangeAnimating;
    m_overlays->feedHeatLayer(gpu, float(comp.shiftY), float(comp.scaleY));
    if (!comp.motion && comp.useImage && caches.layerRecorded && !caches.chartLayerImage &&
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
    comp.recorded = caches.layerRecorded;
    comp.recordedKey = caches.chartLayerKey;
    comp.rasterScale = m_surface->rasterScale;
    m_overlays->pictureLayer().setInputs(comp);
    // The composition passes draw in logical pixels, clipped to the plot: the heat behind the
    // bars, then the chart layer (the first row of its pass) and what was added over it.
    for (const ChartPass pass : {ChartPass::HeatLayer, ChartPass::ChartLayer}) {
        canvas->save();
        canvas->clipRect(SkRect::MakeXYWH(m_view->plotLeft, m_view->plotTop, m_view->plotWidth, m_view->plotHeight));
        m_overlays->paintLayers(pass, canvas);
        canvas->restore();
    }

    // On screen, the layers that change little go into the base the tail frames are drawn on.
    if (!gpu && caches.composingOnRaster && !m_overlays->layers().layers().empty()) {
        ChartLayerView view = m_overlays->layerView(canvas->getTotalMatrix().getScaleX());
        view.overBase = true;
        m_overlays->layers().paintUnderTail(canvas, view);
    }
    // A moving view changes every frame: a copy of it for the crosshair's sake would be wasted.
    const bool still = !m_navigation->motionGesture() && !m_framePacing->rangeAnimating;
    const bool tailMoves = m_view->mouse.x() >= 0 || m_view->crosshairFraction >= 0 ||
                           m_view->externalCrosshairMs != std::numeric_limits<int64_t>::min() ||
                           m_series->liveBar().formingBar().seeded || m_series->liveBar().lastTradePrice() > 0;
    if (!gpu && caches.composingOnRaster && still && tailMoves)
        caches.baseSnapshot = m_surface->rasterSurface->makeImageSnapshotReusing(std::move(caches.baseSnapshot));
    else if (!gpu)
        caches.baseSnapshot.reset();
    // The drawn-level snapshot is replaced in the tail below, into the same buffer.
    caches.tailOnRaster = !gpu && caches.composingOnRaster && caches.baseSnapshot;
    if (caches.tailOnRaster) {
        // The next frame puts the base back only where this tail draws.
        caches.tailDamage.composed(caches.baseSnapshot->uniqueID(), m_surface->rasterPixels.size());
        caches.tailDamage.record(canvas);
    } else if (!gpu && caches.composingOnRaster) {
        caches.tailDamage.forget();
    }
    m_scene->drawSceneTail(canvas);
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
void ChartCanvasV3::paintEvent(QPaintEvent* event) {
    if (m_framePacing->gpuHost && m_framePacing->gpuActive) {
        m_framePacing->gpuHost->update();
        return;
    }
    if (Surface::rasterScaleFor(this) != m_surface->rasterScale || !m_surface->rasterSurface)
        m_surface->applyDeferredResize();
    if (!m_surface->rasterSurface)
        return;
    const double started = FramePacing::clockMs();
    ++m_framePacing->perf.paints;
    if (m_surface->canvasWidth == width() && m_surface->canvasHeight == height()) {
        // The paint only shows the frame the tick composed while that still stands.
        if (!m_surface->composedAheadStands())
            m_surface->composeOnSurface();
        m_surface->composedAhead = false;
        QPainter p(this);
        // Every pixel of the frame is opaque: read as RGB32 the same bytes are copied straight
        // into the window's backing store instead of being blended span by span.
        const QImage img(m_surface->rasterPixels.constBits(), m_surface->rasterPixels.width(),
                         m_surface->rasterPixels.height(), m_surface->rasterPixels.bytesPerLine(),
                         QImage::Format_RGB32);
        // Under a clip of several rectangles Qt copies span by span and hands more than 95 rows
        // to its worker pool; rows of at most 88 stay on this thread.
        const bool banded = event->region().rectCount() > 1;
        ++m_framePacing->perf.blits;
        const double blitStarted = FramePacing::clockMs();
        for (const QRect& whole : event->region()) {
            const int step = banded ? 88 : std::max(whole.height(), 1);
            for (int top = whole.top(); top <= whole.bottom(); top += step) {
                const QRect r(whole.left(), top, whole.width(), std::min(step, whole.bottom() + 1 - top));
                const QRectF src(r.x() * m_surface->rasterScale, r.y() * m_surface->rasterScale,
                                 r.width() * m_surface->rasterScale, r.height() * m_surface->rasterScale);
                p.drawImage(QRectF(r), img, src);
            }
        }
        m_surface->presentedFromSurface = true;
        m_surface->unpresented -= event->region();
        m_framePacing->perf.blitNs += (FramePacing::clockMs() - blitStarted) * 1e6;
        m_framePacing->notePerfFrame(FramePacing::clockMs() - started);
        PerfOverlay::recordChartPaint(FramePacing::clockMs() - started);
        return;
    }
    // A resize is pending: the old surface is stretched over the widget until it is applied.
    m_surface->rasterSurface->endPainting();
    QPainter p(this);
    p.drawImage(rect(), m_surface->rasterPixels);
    ++m_framePacing->perf.blits;
    m_framePacing->notePerfFrame(FramePacing::clockMs() - started);
    PerfOverlay::recordChartPaint(FramePacing::clockMs() - started);
}

QImage ChartCanvasV3::Scene::renderSceneToImage(float scale) {
    const int w = std::max(1, int(std::lround(m_chart.width() * scale)));
    const int h = std::max(1, int(std::lround(m_chart.height() * scale)));
    // The image is laid out at the widget's size. While a resize is held back the window's own
    // surface keeps the size it is composed at, so the resize is applied on its clock, never
    // marked done by a picture taken meanwhile (the chart went on painting its old-size frame in
    // a corner of its dock).
    Surface& live = *m_chart.m_surface;
    const bool resizeHeldBack = live.deferredResize && live.deferredResize->isActive();
    const QSize liveSize(live.canvasWidth, live.canvasHeight);
    live.canvasWidth = m_chart.width();
    live.canvasHeight = m_chart.height();
    const auto restore = qScopeGuard([&] {
        if (!resizeHeldBack)
            return;
        live.canvasWidth = liveSize.width();
        live.canvasHeight = liveSize.height();
        m_chart.m_frameCaches->framePrepared = false;
    });
    // The scene clears every pixel first, so the buffer needs no fill; it is handed out as it
    // is once the surface has gone.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    sk_sp<SkSurface> surface =
        SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(w, h), image.bits(), size_t(image.bytesPerLine()));
    if (!surface)
        return {};
    m_chart.m_frameCaches->framePrepared = false;
    m_chart.m_frameCaches->renderingToImage = true;
    m_chart.renderScene(surface->getCanvas());
    m_chart.m_frameCaches->renderingToImage = false;
    surface->endPainting();
    surface.reset();
    return image;
}

// ---------------------------------------------------------------- resizing

void ChartCanvasV3::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_surface->noteResize();
}

bool ChartCanvasV3::resizeSettled() const {
    if (m_framePacing->gpuActive)
        return true; // the GPU path resizes its surface at once
    return m_surface->rasterSurface && m_surface->canvasWidth == width() && m_surface->canvasHeight == height();
}



} // namespace quorvane
