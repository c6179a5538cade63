// The chart's frame caches: the chart layer defined, recorded and rasterised (on the GUI thread
// or on a pool thread, adopted back when the view still fits), the picture of a moving view, the
// chrome image.
#include "chart/ChartCanvasV3FrameCaches.h"
#include "chart/ChartScene.h"
#include "chart/ChartSurface.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"

#include "chart/ChartDrawingTools.h"
#include "chart/ChartCanvasV3FramePacing.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartStudies.h"
#include "chart/ChartGexData.h"
#include "chart/ChartLayerList.h"
#include "chart/GammaLadderLayer.h"
#include "chart/FrameKey.h"
#include "chart/LiveReadoutLayer.h"
#include "chart/ChartMotionLayer.h"
#include "chart/ClusterBubblesLayer.h"
#include "chart/VolumeProfileLayer.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPicture.h"
#include "render/canvas/SkSurface.h"
#include "selftest/FixedClock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace quorvane {
namespace {

bool chartSyncRasterForced() {
    static const bool forced =
        qEnvironmentVariableIsSet("QUORVANE_SYNC_LAYER_RASTER") || qEnvironmentVariableIsSet("QUORVANE_CHARTV3SHOT") ||
        qEnvironmentVariableIsSet("QUORVANE_PERF_SCENARIO") || qEnvironmentVariableIsSet("QUORVANE_FLEETTEST");
    return forced;
}

} // namespace

ChartCanvasV3::FrameCaches::FrameCaches(ChartCanvasV3& chart) : m_chart(chart) {}

ChartCanvasV3::FrameCaches::~FrameCaches() = default;

void ChartCanvasV3::FrameCaches::dropChartLayer() {
    ++layerDrops;
    layerRecorded = false;
    chartLayerPictureCache.reset();
    chartLayerImage.reset();
}

// The layer is defined here (range, mapper, key); its picture is recorded only when something
// draws it as a picture (a drag, an animation, the GPU, a background raster). A settled CPU
// frame rasterises the passes straight into the image, which costs a fraction of recording.
void ChartCanvasV3::FrameCaches::rebuildChartLayer() {
    ++m_chart.framePacing().stats().layerRec;
    chartLayerPictureCache.reset();
    layerRecorded = true;
    const View& view = m_chart.view();
    const View::Layout v = view.layout();
    if (v.visibleCount > 0) {
        layerPriceLo = v.shownPriceLo;
        layerPriceHi = v.shownPriceHi;
        CoordinateMapper m = view.mapperFor(v.viewport, layerPriceLo, layerPriceHi);
        m.firstPos = double(v.visibleFirst);
        layerMapper = m;
    }
    if (v.visibleCount == 0) {
        chartLayerImage.reset();
        return;
    }
    if (asyncChartRasterEligible()) {
        asyncRasterPicture = chartLayerPicture();
        if (asyncRasterInFlight)
            asyncRasterAgain = true;
        else
            startAsyncChartRaster();
    } else {
        chartLayerImage.reset();
    }
}

const sk_sp<SkPicture>& ChartCanvasV3::FrameCaches::chartLayerPicture() {
    if (!chartLayerPictureCache && layerRecorded) {
        const SkRect bounds = SkRect::MakeWH(float(std::max(m_chart.width(), 1)), float(std::max(m_chart.height(), 1)));
        const double recordStarted = ChartFramePacing::clockMs();
        SkPictureRecorder recorder;
        SkCanvas* c = recorder.beginRecording(bounds);
        if (m_chart.view().layout().visibleCount > 0)
            m_chart.scene().recordChartLayer(c, layerMapper);
        chartLayerPictureCache = recorder.finishRecordingAsPicture();
        m_chart.framePacing().stats().recordNs += (ChartFramePacing::clockMs() - recordStarted) * 1e6;
    }
    return chartLayerPictureCache;
}

uint64_t ChartCanvasV3::FrameCaches::currentRasterGeomSig() const {
    const Surface::Raster raster = m_chart.surface().raster();
    const View::Layout v = m_chart.view().layout();
    FrameKey k;
    k.add(uint64_t(raster.width)).add(uint64_t(raster.height)).add(uint64_t(int64_t(raster.scale * 1000)));
    k.add(v.viewport.first).add(v.viewport.visibleBars).addD(v.viewport.frac).addD(v.viewport.barWidth);
    k.addD(layerPriceLo).addD(layerPriceHi).addD(v.plotLeft).addD(v.plotWidth).addD(v.plotTop).addD(v.plotHeight);
    return k.h;
}

bool ChartCanvasV3::FrameCaches::asyncChartRasterEligible() const {
    if (chartSyncRasterForced() || m_chart.framePacing().onGpu() || !chartLayerImage || fixedNowMsRef() != 0)
        return false;
    return currentRasterGeomSig() == rasterGeomSig;
}

void ChartCanvasV3::FrameCaches::startAsyncChartRaster() {
    asyncRasterInFlight = true;
    const uint64_t generation = ++asyncRasterGeneration;
    const std::weak_ptr<int> guard = aliveGuard;
    QPointer<ChartCanvasV3> self(&m_chart);
    const sk_sp<SkPicture> picture = asyncRasterPicture;
    const float scale = m_chart.surface().raster().scale;
    const int w = std::max(1, int(std::lround(scale * m_chart.width())));
    const int h = std::max(1, int(std::lround(scale * m_chart.height())));
    const uint64_t signature = rasterGeomSig;
    QThreadPool::globalInstance()->start([guard, self, picture, w, h, scale, signature, generation] {
        sk_sp<SkImage> image;
        if (picture && w > 0 && h > 0) {
            if (sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(w, h))) {
                SkCanvas* c = surface->getCanvas();
                c->clear(SK_ColorTRANSPARENT);
                c->scale(scale, scale);
                c->drawPicture(picture);
                surface->endPainting();
                image = surface->makeImageSnapshot();
            }
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, self, image, generation, signature] {
                if (guard.expired() || !self)
                    return;
                self->frameCaches().adoptAsyncChartRaster(image, generation, signature);
            },
            Qt::QueuedConnection);
    });
}

void ChartCanvasV3::FrameCaches::adoptAsyncChartRaster(sk_sp<SkImage> image, uint64_t generation, uint64_t signature) {
    asyncRasterInFlight = false;
    if (generation != asyncRasterGeneration)
        return;
    const bool fits = signature == currentRasterGeomSig();
    if (asyncRasterAgain) {
        asyncRasterAgain = false;
        if (fits && chartLayerImage)
            startAsyncChartRaster();
        else if (!fits)
            chartLayerImage.reset();
        m_chart.update();
        return;
    }
    if (fits && image) {
        ++m_chart.framePacing().stats().imgRaster;
        chartLayerImage = std::move(image);
        ++adoptedImages;
    } else {
        chartLayerImage.reset();
    }
    m_chart.markDirty();
    m_chart.update();
}

sk_sp<SkImage> ChartCanvasV3::FrameCaches::rasterizeLayerInto(QImage& pixels,
                                                              const std::function<void(SkCanvas*)>& paint,
                                                              const std::function<QRect()>& content) {
    const float scale = m_chart.surface().raster().scale;
    const int w = std::max(1, int(std::lround(scale * m_chart.width())));
    const int h = std::max(1, int(std::lround(scale * m_chart.height())));
    if (pixels.width() != w || pixels.height() != h || !pixels.isDetached())
        pixels = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    sk_sp<SkSurface> surface = pixels.isNull() ? nullptr
                                               : SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(w, h), pixels.bits(),
                                                                        size_t(pixels.bytesPerLine()));
    if (!surface)
        return nullptr;
    SkCanvas* c = surface->getCanvas();
    c->resetMatrix();
    if (content) {
        const QRect r = content();
        if (!r.isEmpty()) {
            SkPaint clearing;
            clearing.setBlendMode(SkBlendMode::kSrc);
            clearing.setColor(SK_ColorTRANSPARENT);
            c->drawIRect(SkIRect::MakeXYWH(r.x(), r.y(), r.width(), r.height()), clearing);
        }
    } else {
        c->clear(SK_ColorTRANSPARENT);
    }
    c->scale(scale, scale);
    paint(c);
    surface->endPainting();
    surface.reset();
    return SkImage::adopt(pixels);
}

void ChartCanvasV3::FrameCaches::rasterizeChartLayer() {
    chartLayerImage.reset();
    if (!layerRecorded)
        return;
    const double rasterStarted = ChartFramePacing::clockMs();
    chartLayerImage = rasterizeLayerInto(layerPixels, [this](SkCanvas* c) {
        // The passes draw straight into the raster (the same calls the picture holds, from the
        // same state): replaying a recorded picture costs more than drawing it again.
        if (m_chart.view().layout().visibleCount > 0)
            m_chart.scene().recordChartLayer(c, layerMapper);
    });
    if (chartLayerImage)
        rasterGeomSig = currentRasterGeomSig();
    if (chartLayerImage)
        ++m_chart.framePacing().stats().imgRaster;
    m_chart.framePacing().stats().rasterNs += (ChartFramePacing::clockMs() - rasterStarted) * 1e6;
}

uint64_t ChartCanvasV3::FrameCaches::motionLayerRepaints() const { return motionLayer ? motionLayer->repaints() : 0; }
uint64_t ChartCanvasV3::FrameCaches::motionFrames() const { return motionLayer ? motionLayer->draws() : 0; }

// What the motion picture shows, leaving out where the view is.
uint64_t ChartCanvasV3::FrameCaches::motionContentKey() const {
    const Surface::Raster raster = m_chart.surface().raster();
    const View::Layout v = m_chart.view().layout();
    FrameKey key;
    key.add(uint64_t(raster.width)).add(uint64_t(raster.height)).add(uint64_t(std::llround(raster.scale * 1000)));
    key.add(m_chart.series().dataGeneration())
        .add(m_chart.series().workspaceGeneration())
        .add(m_chart.series().rowCount());
    if (m_chart.series().chartType() != ChartType::Candles)
        key.addRound(m_chart.series().lastTradePrice(), 100).flag(m_chart.series().liveBar().foldGate(), 0x61);
    key.flag(m_chart.series().realFamily(), 0x62);
    key.flag(m_chart.overlays().profileSwitches().visibleEnabled(), 0x63)
        .flag(m_chart.overlays().profileSwitches().sessionsEnabled(), 0x64);
    key.flag(m_chart.overlays().profileSwitches().nakedPocEnabled(), 0x65)
        .flag(m_chart.overlays().profileSwitches().developingVaEnabled(), 0x66);
    key.flag(m_chart.overlays().bubblesEnabled(), 0x67).flag(m_chart.isAreaFillEnabled(), 0x68);
    key.add(m_chart.overlays().gexData().layerGeneration())
        .add(uint64_t(int(m_chart.series().chartType())) * 0x1F1)
        .add(uint64_t(int(m_chart.series().candleStyle())) * 0x2F3);
    key.add(uint64_t(int(v.priceScaleMode)) * 0x3F5).flag(v.priceScaleInverted, 0x69).add(m_chart.themeSignature());
    key.add(m_chart.series().studyOutputsGeneration())
        .add(m_chart.studies().studyConfigGeneration())
        .addD(v.plotLeft)
        .addD(v.plotWidth);
    key.addD(v.plotTop).addD(v.plotHeight);
    return key.h;
}

bool ChartCanvasV3::FrameCaches::motionLayerFits() const {
    return motionLayer && motionLayer->fits(motionContentKey(), motionView(), m_chart.view().layout().plotWidth);
}

// Paints the layer's passes over the view and half as much again around it: the plot, the
// price range and the bars in view are widened for the passes while they paint, then put back.
void ChartCanvasV3::FrameCaches::paintMotionLayer(const CoordinateMapper& view, uint64_t key) {
    if (!motionLayer)
        motionLayer = std::make_unique<ChartMotionLayer>();
    SkRect area = ChartMotionLayer::paintArea(view, m_chart.view().layout().plotWidth);
    CoordinateMapper wide = ChartMotionLayer::widened(view, area);
    // Painted where every coordinate is positive: the passes round half a pixel away from zero,
    // so a margin at negative coordinates would round the other way than the view it moves into.
    const float shiftX = std::max(0.0f, std::ceil(-area.fLeft)), shiftY = std::max(0.0f, std::ceil(-area.fTop));
    area.offset(shiftX, shiftY);
    wide.plotLeft += shiftX;
    wide.plotTop += shiftY;
    const uint64_t count = m_chart.series().rowCount();
    const double bw = std::max(double(wide.barWidth), 1e-3);
    const double leftRow = wide.firstPos + double(area.fLeft - wide.plotLeft) / bw - 1;
    const double rightRow = wide.firstPos + double(area.fRight - wide.plotLeft) / bw + 1;
    const uint64_t first = leftRow <= 0 ? 0 : std::min<uint64_t>(uint64_t(leftRow), count);
    const uint64_t end = rightRow <= 0 ? 0 : std::min<uint64_t>(uint64_t(std::ceil(rightRow)), count);
    // The same rows land where they land in the view: the map starts at the first painted row.
    wide.plotLeft = float(double(wide.plotLeft) + (double(first) - wide.firstPos) * bw);
    wide.firstPos = double(first);
    double lo = wide.yToPrice(area.fBottom), hi = wide.yToPrice(area.fTop);
    if (lo > hi)
        std::swap(lo, hi);

    // The layer's own state stands for the wider picture while it paints, as the view's does.
    struct Saved {
        double layerLo, layerHi;
        CoordinateMapper mapper;
    };
    const Saved saved{layerPriceLo, layerPriceHi, layerMapper};
    const uint64_t painted = end > first ? end - first : 0;
    layerPriceLo = lo;
    layerPriceHi = hi;
    layerMapper = wide;
    motionRaster = true;
    const double started = ChartFramePacing::clockMs();
    m_chart.view().paintOver(wide.plotLeft, area.fTop, area.fRight - wide.plotLeft, area.height(), first, painted, lo,
                             hi, [&] {
                                 motionLayer->repaint(key, wide, area, m_chart.surface().raster().scale,
                                                      [this, &wide, painted](SkCanvas* c) {
                                                          if (painted > 0)
                                                              m_chart.scene().recordChartLayer(c, wide);
                                                      });
                             });
    m_chart.framePacing().stats().rasterNs += (ChartFramePacing::clockMs() - started) * 1e6;
    motionRaster = false;
    layerPriceLo = saved.layerLo;
    layerPriceHi = saved.layerHi;
    layerMapper = saved.mapper;
}

CoordinateMapper ChartCanvasV3::FrameCaches::motionView() const {
    const View::Layout v = m_chart.view().layout();
    CoordinateMapper view = m_chart.view().priceMapper();
    // The rows sit where the scene tail puts them: whole pixels of scroll from the first row.
    view.firstPos = double(v.visibleFirst) - double(v.scrollShiftPx) / std::max(double(view.barWidth), 1e-3);
    return view;
}

// The layer of a moving view: the passes tied to the plot's edge, drawn for this view, and over
// them the motion picture placed for it (painted again only when the view left it).
void ChartCanvasV3::FrameCaches::drawMotionFrameLayer(SkCanvas* canvas) {
    const CoordinateMapper view = motionView();
    const uint64_t key = motionContentKey();
    if (!motionLayer || !motionLayer->fits(key, view, m_chart.view().layout().plotWidth))
        paintMotionLayer(view, key);
    const View::Layout v = m_chart.view().layout();
    canvas->save();
    canvas->clipRect(SkRect::MakeXYWH(v.plotLeft, v.plotTop, v.plotWidth, v.plotHeight));
    // Under the bars, as the layer draws them: from the first whole row, moved by the scroll.
    CoordinateMapper edge = view;
    edge.firstPos = double(v.visibleFirst);
    canvas->save();
    canvas->translate(float(v.scrollShiftPx), 0);
    if (m_chart.overlays().profileSwitches().visibleEnabled()) {
        VolumeProfileLayer& profiles = m_chart.overlays().profileLayer();
        profiles.setVisiblePocPrice(0);
        profiles.drawVisibleProfile(canvas, edge);
    }
    m_chart.overlays().gammaLadder().paintLadder(canvas, edge);
    canvas->restore();
    motionLayer->draw(canvas, view);
    canvas->restore();
}

void ChartCanvasV3::FrameCaches::dropScaledCaches() {
    dropChartLayer();
    layerPixels = QImage();
    baseSnapshot.reset();
    chromeImage.reset();
}

void ChartCanvasV3::FrameCaches::forgetComposedFrame() {
    frameHash = 0;
    baseKey = 0;
    baseSnapshot.reset();
}

ChartCanvasV3::FrameCaches::Compose ChartCanvasV3::FrameCaches::planCompose(uint64_t base, uint64_t hash) {
    if (base != baseKey || !baseSnapshot) {
        if (base == baseKey && hash == frameHash)
            return Compose::Nothing;
        baseKey = base;
        frameHash = hash;
        return Compose::Whole;
    }
    if (hash == frameHash)
        return Compose::Nothing;
    frameHash = hash;
    return Compose::Tail;
}

void ChartCanvasV3::FrameCaches::composeWhole(const std::function<void()>& draw) {
    composingOnRaster = true;
    draw();
    composingOnRaster = false;
    tailDamage.clearChanged();
}

std::vector<QRect> ChartCanvasV3::FrameCaches::composeTail(SkCanvas* c, QImage& pixels, const sk_sp<SkImage>& under,
                                                           float scale, const std::function<void()>& drawTail,
                                                           bool& all) {
    c->resetMatrix();
    tailDamage.clearChanged();
    // The snapshot goes back only where the last tail drew, but for the readouts' parts whose
    // keys held; the rest of the surface still holds it.
    declareTailParts(scale);
    tailDamage.restore(pixels, under->qimage(), under->uniqueID());
    if (tailDamage.lastRestoredPixels() < 0) {
        SkPaint copy;
        copy.setBlendMode(SkBlendMode::kSrc);
        c->drawImage(under, 0, 0, SkSamplingOptions(), &copy);
    }
    c->scale(scale, scale);
    tailOnRaster = true;
    tailDamage.record(c);
    LiveReadoutLayer& readouts = m_chart.overlays().liveReadoutLayer();
    readouts.setFrameParts(&tailDamage);
    m_chart.overlays().layers().setFrameParts(&tailDamage);
    drawTail();
    m_chart.overlays().layers().setFrameParts(nullptr);
    readouts.setFrameParts(nullptr);
    tailDamage.finish(c);
    tailOnRaster = false;
    if (tailDamage.broken()) {
        // The tail drew where the chrome was kept, over it instead of under it, or came back
        // under a kept part where it could not draw that part again: the frame is composed
        // whole.
        composeWhole([this, c] { m_chart.renderScene(c); });
        all = true;
        return {};
    }
    all = tailDamage.changedAll() || tailDamage.lastRestoredPixels() < 0;
    std::vector<QRect> spans;
    if (!all)
        spans = tailDamage.changedSpans();
    tailDamage.clearChanged();
    return spans;
}

void ChartCanvasV3::FrameCaches::declareTailParts(float scale) {
    // A drawn-level snapshot is taken from the raster halfway through the tail, and would hold
    // the kept parts' pixels where they are no longer drawn: with drawings, nothing is kept.
    const Drawings& drawings = m_chart.drawings();
    if (!drawings.levels().isEmpty() || !drawings.alertLines().isEmpty())
        return;
    Overlays& overlays = m_chart.overlays();
    overlays.feedLiveReadout();
    const ChartLayerView view = overlays.layerView(scale);
    const auto listed = overlays.layers().partKeys(view);
    const auto readouts = overlays.liveReadoutLayer().partKeys(view);
    constexpr size_t readoutParts = std::tuple_size_v<decltype(readouts)>;
    static_assert(LiveReadoutLayer::kHeaderPart == ChartLayerList::kKeptParts + 1 &&
                  LiveReadoutLayer::kCrosshairPart - LiveReadoutLayer::kHeaderPart + 1 == int(readoutParts) &&
                  LiveReadoutLayer::kCrosshairPart <= FrameDamage::kMaxParts);
    std::array<uint64_t, ChartLayerList::kKeptParts + readoutParts> keys{};
    std::copy(listed.begin(), listed.end(), keys.begin());
    std::copy(readouts.begin(), readouts.end(), keys.begin() + listed.size());
    // The layers' parts lie far before the readouts in the frame, with passes drawn between.
    tailDamage.declareParts(keys, ((2u << ChartLayerList::kKeptParts) - 1) & ~1u);
}

void ChartCanvasV3::FrameCaches::renderToImage(const std::function<void()>& prepare,
                                               const std::function<void()>& render) {
    framePrepared = false;
    prepare();
    framePrepared = true;
    renderingToImage = true;
    render();
    renderingToImage = false;
    framePrepared = false;
}

void ChartCanvasV3::FrameCaches::layChromeBands(SkCanvas* canvas, std::span<const SkRect> bands) {
    if (!chromeImage)
        return;
    // A drawn-level snapshot is a copy of the raster under the chrome: the chrome is laid and
    // taken up again with the tail there, and a snapshot taken over a kept chrome is dropped.
    const bool levels = bool(m_chart.drawings().levelsSnapshot());
    if (tailOnRaster && levels && tailDamage.overlayKept())
        m_chart.drawings().dropLevelsSnapshot();
    if (!tailOnRaster || levels || !canvas->getTotalMatrix().isIdentity()) {
        for (const SkRect& band : bands)
            if (!band.isEmpty())
                canvas->drawImageRect(chromeImage.get(), band, band, SkSamplingOptions(), nullptr,
                                      SkCanvas::kStrict_SrcRectConstraint);
        return;
    }
    std::vector<QRect> rects;
    rects.reserve(bands.size());
    for (const SkRect& band : bands)
        if (!band.isEmpty())
            rects.push_back(QRect(QPoint(int(band.fLeft), int(band.fTop)),
                                  QPoint(int(band.fRight) - 1, int(band.fBottom) - 1)));
    tailDamage.layOverlay(canvas, *chromeImage, rects, chromeKey);
}

const sk_sp<SkImage>& ChartCanvasV3::FrameCaches::chromeImageFor(uint64_t key) {
    if (key != chromeKey) {
        chromeKey = key;
        chromeImage.reset();
        return chromeImage;
    }
    if (!chromeImage)
        rebuildChromeImage();
    return chromeImage;
}

void ChartCanvasV3::FrameCaches::dropChromeImage() {
    chromeKey = 0;
    chromeImage.reset();
}

void ChartCanvasV3::FrameCaches::rebuildChromeImage() {
    chromeImage.reset();
    if (m_chart.width() <= 0 || m_chart.height() <= 0)
        return;
    const float r = float(m_chart.devicePixelRatioF());
    const int w = std::max(1, int(std::lround(r * m_chart.width()))),
              h = std::max(1, int(std::lround(r * m_chart.height())));
    if (!chromeSurface || chromeSurface->width() != w || chromeSurface->height() != h)
        chromeSurface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(w, h));
    if (!chromeSurface)
        return;
    SkCanvas* c = chromeSurface->getCanvas();
    c->resetMatrix();
    c->clear(SK_ColorTRANSPARENT);
    c->scale(r, r);
    m_chart.scene().drawChrome(c);
    chromeSurface->endPainting();
    chromeImage = chromeSurface->makeImageSnapshot();
}

} // namespace quorvane
