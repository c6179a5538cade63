// The chart's frame: the scene's keys of the layer caches and its frame preparation, the host's
// composition of the passes (renderScene), presentation, resizing (onto the surface) and the GPU
// path.
#include <QScopeGuard>
#include <QTimer>

#include "chart/ChartCanvasV3.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartScene.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"
#include "chart/ChartAreaFill.h"
#include "chart/ChartCandlesPainter.h"
#include "chart/ChartGexData.h"
#include "chart/GammaLadderLayer.h"
#include "chart/ChartDrawingTools.h"
#include "chart/ChartFrameCaches.h"
#include "chart/ChartFramePacing.h"
#include "chart/ChartNavigation.h"
#include "chart/ChartStudies.h"
#include "chart/ChartSurface.h"
#include "chart/ChartTextPieces.h"
#include "chart/FrameKey.h"
#include "chart/ChartOptionsChain.h"
#include "chart/ChartPictureLayer.h"
#include "chart/ChartRowPrice.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartMotionLayer.h"
#include "chart/ClusterBubblesLayer.h"
#include "chart/DepthHeatLayer.h"
#include "chart/LiveReadoutLayer.h"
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
#include "render/canvas/SparseImage.h"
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

uint64_t ChartScene::computeBaseKey() const {
    const ChartView& view = m_chart.view();
    FrameKey k;
    k.add(computeChromeKey())
        .add(view.layout().viewport.first)
        .add(uint64_t(int64_t(view.layout().scrollShiftPx)))
        .flag(m_chart.framePacing().isInteracting(), 0x51);
    // A moving view shows the drawings and the layer moved; the frame after it paints them where
    // they lie.
    k.flag(m_chart.navigation().motionGesture(), 0x50);
    if (m_chart.series().chartType() != ChartType::Candles) {
        k.addRound(m_chart.series().liveBar().lastTradePrice(), 100);
        if (m_chart.series().liveBar().formingBar().seeded) {
            k.addRound(m_chart.series().liveBar().formingBar().haOpen, 100)
                .addRound(m_chart.series().liveBar().formingBar().haHigh, 100);
            k.addRound(m_chart.series().liveBar().formingBar().haLow, 100)
                .addRound(m_chart.series().liveBar().formingBar().haClose, 100);
        }
    }
    k.add(m_chart.drawings().hoverGeneration())
        .add(m_chart.overlays().sceneObjectsGeneration())
        .add(m_chart.drawings().drawGeneration())
        .add(m_chart.overlays().gexData().generation());
    k.add(m_chart.overlays().econGeneration())
        .add(m_chart.overlays().gexData().layerGeneration())
        .flag(m_chart.overlays().isPriceLimitsEnabled(), 0x7A);
    // The layer inputs too: a base composed before the layer changed must never be reused. The
    // generations of data, study outputs, depth heat and period levels and the number of
    // adopted background rasters all change what lies below the tail.
    k.add(m_chart.frameCaches().chartLayerKey())
        .add(m_chart.series().dataGeneration())
        .add(m_chart.series().studyOutputsGeneration())
        .add(m_chart.overlays().heatLayer().generation());
    k.add(m_chart.periodLevelsGeneration())
        .add(m_chart.frameCaches().adoptedImages())
        .add(m_chart.frameCaches().layerDrops());
    k.addD(view.layout().shownPriceLo).addD(view.layout().shownPriceHi);
    return k.h;
}

uint64_t ChartScene::computeLevelsKey() const {
    const uint64_t drawings = computeDrawingsKey();
    if (drawings == 0)
        return 0;
    FrameKey k;
    k.add(drawings);
    // The forming candle is painted below the drawings.
    const ChartLiveBar::FormingBar& f = m_chart.series().liveBar().formingBar();
    k.flag(f.seeded, 0x46);
    if (f.seeded) {
        k.addD(f.haOpen).addD(f.haHigh).addD(f.haLow).addD(f.haClose);
        k.addD(f.realOpen).addD(f.realHigh).addD(f.realLow).addD(f.realClose).addD(f.volume);
        k.add(uint64_t(int64_t(f.climax))).add(uint64_t(f.time));
    }
    k.add(uint64_t(int(m_chart.series().candleStyle())));
    // So are the last stretches of the study lines.
    k.add(m_chart.studies().studyLiveGeneration());
    return k.h == 0 ? 1 : k.h;
}

// Everything the drawn-level pass reads; zero while a tool preview or a measurement follows the
// pointer, which the pass draws on every move.
uint64_t ChartScene::computeDrawingsKey() const {
    const uint64_t content = m_chart.drawings().contentKey();
    if (content == 0)
        return 0;
    FrameKey k;
    k.add(computeBaseKey()).add(content);
    return k.h == 0 ? 1 : k.h;
}

uint64_t ChartScene::computeFrameHash() const {
    const ChartView& view = m_chart.view();
    FrameKey k;
    k.add(computeBaseKey()).add(uint64_t(int64_t(view.pointer().x()))).add(uint64_t(int64_t(view.pointer().y())));
    k.addRound(view.crosshairFraction(), 1000)
        .add(uint64_t(view.externalCrosshairMs()))
        .add(uint64_t(m_chart.framePacing().hoveredBar()));
    k.addRound(m_chart.series().liveBar().lastTradePrice(), 100).add(m_chart.studies().studyLiveGeneration());
    const ChartLiveBar::FormingBar& f = m_chart.series().liveBar().formingBar();
    if (f.seeded) {
        k.addRound(f.haOpen, 100).addRound(f.haHigh, 100).addRound(f.haLow, 100).addRound(f.haClose, 100);
        k.addRound(f.realHigh, 100).addRound(f.realLow, 100).addRound(f.realClose, 100).addRound(f.volume, 1);
    }
    const int64_t fixed = fixedNowMsRef();
    const int64_t now = fixed != 0 ? fixed : m_chart.series().nowMs();
    if (!m_chart.series().isFilmMode() && m_chart.series().liveBar().foldGate() &&
        m_chart.series().tfDurationMs() >= 1 && m_chart.series().tfDurationMs() <= 86399999)
        k.add(uint64_t(now / 1000));
    if (m_chart.overlays().isPriceLimitsEnabled())
        k.add(uint64_t(now / 60000));
    return k.h;
}

uint64_t ChartScene::computeChromeKey() const { return chromeKey(false); }

uint64_t ChartScene::computeFixedChromeKey() const { return chromeKey(true); }

// The chrome's key, or with `fixedOnly` the key of the part that stays put while the price range
// moves (the header, the view hint, the toolbar strip, the focus and link marks): that part reads
// neither the shown prices and the price scale's zoom and pan nor what the studies draw.
uint64_t ChartScene::chromeKey(bool fixedOnly) const {
    const ChartView& view = m_chart.view();
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001b3ull; };
    const auto round = [](double v) { return uint64_t(int64_t(std::llround(v))); };
    mix(uint64_t(m_chart.width()));
    mix(uint64_t(m_chart.height()));
    mix(m_chart.studies().studyConfigGeneration());
    if (fixedOnly) {
        // The header tells the session of the last bar's time.
        mix(0xF1);
        mix(m_chart.series().dataGeneration());
    } else if (m_chart.studies().any()) {
        mix(m_chart.series().dataGeneration());
        mix(m_chart.series().studyOutputsGeneration());
        mix(m_chart.studies().optionsChain().chainGeneration());
        // The studies the chrome draws, keyed on what each draws from: a print that moves none
        // of it leaves the chrome as it was.
        mix(m_chart.studies().chromeStudiesKey());
        // The cones and the greeks are left out while the chart or its price axis is dragged.
        mix(m_chart.navigation().isPanActive() || m_chart.navigation().isPriceAxisDragActive() ? 0x44 : 0);
    }
    mix(m_chart.overlays().compareGeneration());
    mix(uint64_t(int(view.layout().priceScaleMode)) * 20931 + (view.layout().priceScaleInverted ? 1 : 0));
    if (!fixedOnly)
        mix(round(1000 * view.layout().percentBase));
    mix(view.layout().visibleCount);
    mix(m_chart.series().rowCount());
    // A chart without bars says why its history did not come.
    mix(uint64_t(m_chart.series().historyGap()) << 32 | qHash(m_chart.series().historyGapDetail(), 0));
    mix(round(100 * view.layout().slotWidth));
    if (!fixedOnly) {
        mix(round(1000 * view.priceZoomFactor()));
        mix(round(1000 * view.pricePanFactor()));
    }
    mix(m_chart.isActive() ? 1 : 0);
    mix(uint64_t(m_chart.linkGroup));
    mix(qHash(m_chart.displaySymbol().isEmpty() ? m_chart.symbol() : m_chart.displaySymbol(), 0));
    mix(m_chart.isChromeLocked() ? 199 : 0);
    mix(m_chart.datesHidden() ? 311 : 0);
    // The toolbar strip in the chrome shows the chart type, the timeframe and the drawing tool.
    mix(uint64_t(int(m_chart.drawings().drawTool())) * 7919 + uint64_t(int(m_chart.series().chartType())));
    mix(qHash(m_chart.timeframe(), 0));
    if (!fixedOnly) {
        mix(round(1000 * view.layout().shownPriceLo));
        mix(round(1000 * view.layout().shownPriceHi));
    }
    if (m_chart.series().liveBar().formingBar().seeded)
        mix(uint64_t(m_chart.series().liveBar().formingBar().climax));
    mix(m_chart.isAreaFillEnabled() ? 1 : 0);
    const VolumeProfileLayer& profiles = m_chart.overlays().profileSwitches();
    mix(profiles.visibleEnabled() ? 86 : 0);
    mix(profiles.sessionsEnabled() ? 87 : 0);
    mix(profiles.nakedPocEnabled() ? 78 : 0);
    mix(profiles.developingVaEnabled() ? 68 : 0);
    mix(m_chart.overlays().heatLayer().enabled() ? 78 : 0);
    mix(uint64_t(int(m_chart.series().chartType())));
    mix(m_chart.themeSignature());
    mix(m_chart.series().liveBar().foldGate() ? 241 : 0);
    mix(m_chart.series().isLoading() ? 26 : 0);
    mix(uint64_t(m_chart.series().nowMs() / 60000));
    mix(qHash(m_chart.timeframe(), 0));
    // The strip's words are painted in the language of the moment.
    mix(qHash(currentLocale(), 0));
    return h;
}

// ---------------------------------------------------------------- frame preparation

uint64_t ChartScene::prepareFrame() {
    ChartView& view = m_chart.view();
    ChartFrameCaches& caches = m_chart.frameCaches();
    m_chart.series().refreshLiveFoldGate();
    m_chart.studies().rebuildStudies();
    ChartFramePacing& pacing = m_chart.framePacing();
    const double now = ChartFramePacing::clockMs();
    const double dt = pacing.stepPrepareClock(now);
    ChartNavigation& nav = m_chart.navigation();
    const bool flinging = nav.stepPanKinetic(dt);
    const bool zooming = nav.stepZoomX(dt);
    const bool dragging = nav.isPanActive() || nav.isPriceAxisDragActive();
    const bool interacting = pacing.noteMotion(now, dragging || flinging || zooming);
    if (!m_chart.series().liveBar().foldGate() && !m_chart.series().isLoading() && !m_chart.symbol().isEmpty() &&
        pacing.staleHistoryAskDue(m_chart.series().nowMs()))
        emit m_chart.events().historyRequested(m_chart.symbol(), m_chart.timeframe());
    const double geometryStarted = ChartFramePacing::clockMs();
    view.computeGeometry();
    pacing.stats().geometryNs += (ChartFramePacing::clockMs() - geometryStarted) * 1e6;

    const bool rangeAnimating = view.easeShownRange(dt, dragging);
    pacing.setRangeAnimating(rangeAnimating);

    int64_t hovered = -1;
    if (!nav.isPanActive() && view.layout().visibleCount > 0 && view.pointerInPlot()) {
        const CoordinateMapper m =
            view.mapperFor(view.layout().viewport, view.layout().shownPriceLo, view.layout().shownPriceHi);
        const double f = m.firstPos + (view.pointer().x() - m.plotLeft) / std::max(double(m.barWidth), 0.0001);
        hovered = int64_t(std::min<double>(double(view.layout().visibleFirst + view.layout().visibleCount - 1),
                                           std::floor(std::max(f, 0.0))));
    }
    pacing.setHoveredBar(hovered);
    pacing.setAnotherFrame(interacting || rangeAnimating || flinging || zooming);

    FrameKey key;
    key.add(uint64_t(m_chart.surface().raster().width))
        .add(uint64_t(m_chart.surface().raster().height))
        .add(m_chart.series().dataGeneration())
        .add(view.layout().viewport.first);
    key.add(view.layout().viewport.visibleBars).add(view.layout().visibleCount).addRound(view.layout().viewport.barWidth, 100);
    if (m_chart.series().chartType() != ChartType::Candles)
        key.addRound(m_chart.series().liveBar().lastTradePrice(), 100)
            .flag(m_chart.series().liveBar().foldGate(), 0x61);
    key.flag(m_chart.series().realFamily(), 0x62);
    // The switches alone: the layer's inputs are handed to it where it paints.
    const VolumeProfileLayer& profiles = m_chart.overlays().profileSwitches();
    key.flag(profiles.visibleEnabled(), 0x63).flag(profiles.sessionsEnabled(), 0x64);
    key.flag(profiles.nakedPocEnabled(), 0x65).flag(profiles.developingVaEnabled(), 0x66);
    key.flag(m_chart.overlays().bubblesLayer().enabled(), 0x67).flag(m_chart.isAreaFillEnabled(), 0x68);
    key.add(m_chart.overlays().gexData().layerGeneration())
        .add(uint64_t(int(m_chart.series().chartType())) * 0x1F1)
        .add(uint64_t(int(m_chart.series().candleStyle())) * 0x2F3);
    key.add(uint64_t(int(view.layout().priceScaleMode)) * 0x3F5)
        .flag(view.layout().priceScaleInverted, 0x69)
        .add(m_chart.themeSignature());
    key.add(uint64_t(m_chart.series().rowCount()));
    key.add(m_chart.series().studyOutputsGeneration())
        .add(m_chart.studies().studyConfigGeneration())
        .addRound(view.layout().plotHeight, 10);

    // A layer made over a range the view has left is defined again.
    bool drifted = false;
    if (caches.layerRecorded()) {
        const ChartPriceRange layer = caches.layerRange();
        const bool logSpan = view.layout().priceScaleMode == PriceScaleMode::Logarithmic &&
                             view.layout().shownPriceLo > 0 && layer.lo > 0;
        const double ls = logSpan ? std::log(layer.hi) - std::log(layer.lo) : layer.hi - layer.lo;
        const double ss = logSpan ? std::log(view.layout().shownPriceHi) - std::log(view.layout().shownPriceLo)
                                  : view.layout().shownPriceHi - view.layout().shownPriceLo;
        const double floor = logSpan ? 1e-9 : chartprice::spanFloor(layer.lo, layer.hi);
        const double ratio = std::abs(std::max(ls, floor) / std::max(ss, floor) - 1);
        const double drift =
            std::max(std::abs(layer.lo - view.layout().shownPriceLo), std::abs(layer.hi - view.layout().shownPriceHi));
        drifted = drift > chartprice::spanFloor(layer.lo, layer.hi) && (!rangeAnimating || ratio > 0.06);
    }
    if (drifted || !caches.layerRecorded() || key.h != caches.chartLayerKey())
        caches.rebuildChartLayer(key.h);
    m_chart.overlays().feedHeatLayer();
    m_chart.overlays().heatLayer().refresh(dragging || flinging || zooming);
    return computeFrameHash();
}

void ChartScene::recordChartLayer(SkCanvas* c, const CoordinateMapper& m) const {
    const ChartView& view = m_chart.view();
    const bool studies = m_chart.studies().any();
    if (m_chart.isAreaFillEnabled() && m_chart.series().chartType() == ChartType::Candles)
        ChartAreaFill{m_chart.series().rows(),
                      m_chart.series().rowCount(),
                      view.layout().visibleFirst,
                      view.layout().visibleCount,
                      view.layout().plotLeft,
                      view.layout().plotTop,
                      view.layout().plotWidth,
                      view.layout().plotHeight,
                      &m_chart.chartTheme()}
            .paint(c, m);
    if (studies)
        recordStudyBands(c, m);
    VolumeProfileLayer& profiles = m_chart.overlays().profileLayer();
    if (profiles.visibleEnabled() && !m_chart.frameCaches().paintingMotionPicture()) {
        profiles.setVisiblePocPrice(0);
        profiles.drawVisibleProfile(c, m);
    }
    if (profiles.sessionsEnabled())
        profiles.drawSessionProfiles(c, m);
    if (profiles.nakedPocEnabled() || profiles.developingVaEnabled())
        profiles.drawSessionPocOverlays(c, m);
    if (!m_chart.frameCaches().paintingMotionPicture())
        m_chart.overlays().gammaLadder().paintLadder(c, m);
    ChartCandlesPainter::paintPrice(c, m, m_chart.candleInputs());
    if (studies)
        m_chart.studies().renderOverlayStudies(c);
    if (m_chart.overlays().bubblesLayer().enabled())
        m_chart.overlays().bubblesLayer().draw(c, m);
    if (studies)
        recordConeFills(c, m);
}

// ---------------------------------------------------------------- composition

void ChartCanvasV3::renderScene(SkCanvas* canvas) {
    ChartFrameCaches& caches = *m_frameCaches;
    // A frame the GPU host paints is timed here; CPU frames are timed by paintEvent.
    const bool gpuFrame =
        m_framePacing->onGpu() && m_framePacing->gpuHost() && !caches.composingOnRaster() && !caches.renderingToImage();
    const double started = gpuFrame ? ChartFramePacing::clockMs() : 0.0;
    const SkISize base = canvas->getBaseLayerSize();
    const float sx = m_surface->raster().width >= 1 ? float(base.width()) / float(m_surface->raster().width) : 1.0f;
    const float sy = m_surface->raster().height >= 1 ? float(base.height()) / float(m_surface->raster().height) : 1.0f;
    canvas->resetMatrix();
    canvas->scale(sx, sy);
    const bool selfPrepared = !caches.isPrepared();
    const double composeStarted = selfPrepared ? ChartFramePacing::clockMs() : 0.0;
    ++m_framePacing->stats().draws;
    if (!caches.isPrepared())
        m_scene->prepareFrame();
    canvas->clear(m_theme.bg);
    m_overlays->feedGrid();
    m_overlays->paintLayers(ChartPass::Grid, canvas);
    // The chart layer is drawn scaled from the price range it was recorded at to the one shown.
    ChartPictureLayer::Inputs comp;
    const ChartPriceRange layer = caches.layerRange();
    const bool logSpan = m_view->layout().priceScaleMode == PriceScaleMode::Logarithmic &&
                         m_view->layout().shownPriceLo > 0 && layer.lo > 0;
    const double lhi = logSpan ? std::log(layer.hi) : layer.hi;
    const double shi = logSpan ? std::log(m_view->layout().shownPriceHi) : m_view->layout().shownPriceHi;
    const double shownLo = m_view->layout().shownPriceLo, shownHi = m_view->layout().shownPriceHi;
    const double L = logSpan ? std::max(std::log(layer.hi) - std::log(layer.lo), 1e-9)
                             : chartprice::span(layer.lo, layer.hi);
    const double S = logSpan ? std::max(std::log(shownHi) - std::log(shownLo), 1e-9) : chartprice::span(shownLo, shownHi);
    comp.scaleY = L / S;
    comp.shiftY = m_view->layout().priceScaleInverted
                      ? (m_view->layout().plotTop + m_view->layout().plotHeight) * (1 - comp.scaleY) +
                            (lhi - shi) * m_view->layout().plotHeight / S
                      : m_view->layout().plotTop * (1 - comp.scaleY) + (shi - lhi) * m_view->layout().plotHeight / S;
    const bool gpu = canvas->getBaseLayerSize().width() > 0 && m_framePacing->onGpu() && m_framePacing->gpuHost();
    // A moving view on the CPU shows the motion picture, and so do the frames just after a wheel
    // notch while the picture still stands for the view; an export or a view at rest draws the
    // layer itself.
    comp.motion = !gpu && !caches.renderingToImage() && caches.layerRecorded() && m_view->layout().visibleCount > 0 &&
                  (m_navigation->motionGesture() || (m_navigation->zoomSettling() && caches.motionLayerFits()));
    comp.useImage = !gpu && !m_framePacing->isInteracting();
    m_overlays->feedHeatLayer(gpu, float(comp.shiftY), float(comp.scaleY));
    if (!comp.motion && comp.useImage && caches.layerRecorded() && !caches.hasLayerImage() &&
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
    comp.recorded = caches.layerRecorded();
    comp.recordedKey = caches.chartLayerKey();
    comp.rasterScale = m_surface->raster().scale;
    m_overlays->pictureLayer().setInputs(comp);
    // The composition passes draw in logical pixels, clipped to the plot: the heat behind the
    // bars, then the chart layer (the first row of its pass) and what was added over it.
    for (const ChartPass pass : {ChartPass::HeatLayer, ChartPass::ChartLayer}) {
        canvas->save();
        canvas->clipRect(SkRect::MakeXYWH(m_view->layout().plotLeft, m_view->layout().plotTop,
                                          m_view->layout().plotWidth, m_view->layout().plotHeight));
        m_overlays->paintLayers(pass, canvas);
        canvas->restore();
    }

    // On screen, the layers that change little go into the base the tail frames are drawn on.
    if (!gpu && caches.composingOnRaster() && !m_overlays->layers().layers().empty()) {
        ChartLayerView view = m_overlays->layerView(canvas->getTotalMatrix().getScaleX());
        view.overBase = true;
        m_overlays->layers().paintUnderTail(canvas, view);
    }
    // A moving view changes every frame: a copy of it for the crosshair's sake would be wasted.
    const bool still = !m_navigation->motionGesture() && !m_framePacing->isRangeAnimating();
    const bool tailMoves = m_view->pointer().x() >= 0 || m_view->crosshairFraction() >= 0 ||
                           m_view->externalCrosshairMs() != std::numeric_limits<int64_t>::min() ||
                           m_series->liveBar().formingBar().seeded ||
                           chartprice::known(m_series->liveBar().lastTradePrice());
    if (!gpu && caches.composingOnRaster() && still && tailMoves)
        caches.keepBase(*m_surface->rasterSurface());
    else if (!gpu)
        caches.dropBase();
    // The drawn-level snapshot is replaced in the tail below, into the same buffer.
    if (!gpu && caches.composingOnRaster())
        caches.startTail(canvas, m_surface->pixels().size());
    // The readouts' parts are recorded as parts, so that the next tail can keep them in place.
    LiveReadoutLayer& readouts = m_overlays->liveReadoutLayer();
    readouts.setFrameParts(caches.tailParts());
    m_overlays->layers().setFrameParts(caches.tailParts());
    m_scene->drawSceneTail(canvas, {caches.tailOnRaster() ? m_surface->rasterSurface() : nullptr});
    m_overlays->layers().setFrameParts(nullptr);
    readouts.setFrameParts(nullptr);
    caches.finishTail(canvas);
    if (selfPrepared) {
        ++m_framePacing->stats().paints;
        m_framePacing->notePerfFrame(ChartFramePacing::clockMs() - composeStarted);
    }
    if (gpuFrame)
        PerfOverlay::recordChartPaint(ChartFramePacing::clockMs() - started);
}

// The surface is composed here for paintEvent and, for a frame the tick asks for, ahead of the
// paint, so that only what changed has to be shown.
void ChartCanvasV3::paintEvent(QPaintEvent* event) {
    if (m_framePacing->gpuHost() && m_framePacing->onGpu()) {
        m_framePacing->gpuHost()->update();
        return;
    }
    if (ChartSurface::rasterScaleFor(this) != m_surface->raster().scale || !m_surface->rasterSurface())
        m_surface->applyDeferredResize();
    if (!m_surface->rasterSurface())
        return;
    const double started = ChartFramePacing::clockMs();
    ++m_framePacing->stats().paints;
    if (m_surface->raster().width == width() && m_surface->raster().height == height()) {
        // The paint only shows the frame the tick composed while that still stands.
        if (!m_surface->composedAheadStands())
            m_surface->composeOnSurface();
        QPainter p(this);
        // Every pixel of the frame is opaque: read as RGB32 the same bytes are copied straight
        // into the window's backing store instead of being blended span by span.
        const QImage& pixels = m_surface->pixels();
        const QImage img(pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(),
                         QImage::Format_RGB32);
        // Under a clip of several rectangles Qt copies span by span and hands more than 95 rows
        // to its worker pool; rows of at most 88 stay on this thread. Each band is clipped to
        // itself, a rectangle within the paint's region: under a clip of one rectangle Qt copies
        // the rows straight, where under the region it walks every row's spans.
        const bool banded = event->region().rectCount() > 1;
        ++m_framePacing->stats().blits;
        const double blitStarted = ChartFramePacing::clockMs();
        for (const QRect& whole : event->region()) {
            const int step = banded ? 88 : std::max(whole.height(), 1);
            for (int top = whole.top(); top <= whole.bottom(); top += step) {
                const QRect r(whole.left(), top, whole.width(), std::min(step, whole.bottom() + 1 - top));
                const QRectF src(r.x() * m_surface->raster().scale, r.y() * m_surface->raster().scale,
                                 r.width() * m_surface->raster().scale, r.height() * m_surface->raster().scale);
                if (banded)
                    p.setClipRect(r);
                p.drawImage(QRectF(r), img, src);
            }
        }
        m_surface->notePresented(event->region());
        m_framePacing->stats().blitNs += (ChartFramePacing::clockMs() - blitStarted) * 1e6;
        m_framePacing->notePerfFrame(ChartFramePacing::clockMs() - started);
        PerfOverlay::recordChartPaint(ChartFramePacing::clockMs() - started);
        return;
    }
    // A resize is pending: the old surface is stretched over the widget until it is applied.
    m_surface->rasterSurface()->endPainting();
    QPainter p(this);
    p.drawImage(rect(), m_surface->pixels());
    ++m_framePacing->stats().blits;
    m_framePacing->notePerfFrame(ChartFramePacing::clockMs() - started);
    PerfOverlay::recordChartPaint(ChartFramePacing::clockMs() - started);
}

QImage ChartScene::renderSceneToImage(float scale) {
    const int w = std::max(1, int(std::lround(m_chart.width() * scale)));
    const int h = std::max(1, int(std::lround(m_chart.height() * scale)));
    // The image is laid out at the widget's size. While a resize is held back the window's own
    // surface keeps the size it is composed at, so the resize is applied on its clock, never
    // marked done by a picture taken meanwhile (the chart went on painting its old-size frame in
    // a corner of its dock).
    ChartSurface& live = m_chart.surface();
    const bool resizeHeldBack = live.resizeHeldBack();
    const ChartSurface::Raster liveSize = live.raster();
    live.layOutAt(m_chart.width(), m_chart.height());
    const auto restore = qScopeGuard([&] {
        if (!resizeHeldBack)
            return;
        live.layOutAt(liveSize.width, liveSize.height);
        m_chart.frameCaches().notePrepared(false);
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
    // A picture of the chart is what its frames are held to: its texts are drawn as glyphs and
    // its stretched layer blended afresh, never laid from what the frames keep.
    const ChartTextPiecesOff glyphs;
    const SparseImageComposingOff blended;
    m_chart.frameCaches().drawToImage([&] { m_chart.renderScene(surface->getCanvas()); });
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
    if (m_framePacing->onGpu())
        return true; // the GPU path resizes its surface at once
    return m_surface->rasterSurface() && m_surface->raster().width == width() && m_surface->raster().height == height();
}



} // namespace quorvane
