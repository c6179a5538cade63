// The chart's frame caches: the chart layer defined, recorded and rasterised (on the GUI thread
// or on a pool thread, adopted back when the view still fits), the picture of a moving view, the
// chrome image.
#include "chart/ChartFrameCaches.h"
#include "chart/ChartCanvasV3.h"
#include "chart/ChartScene.h"
#include "chart/ChartSurface.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"

#include "chart/ChartDrawingTools.h"
#include "chart/ChartFramePacing.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartStudies.h"
#include "chart/ChartGexData.h"
#include "chart/GexLevelsLayer.h"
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
#include <iterator>
#include <span>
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

ChartFrameCaches::ChartFrameCaches(ChartCanvasV3& chart) : m_chart(chart) {}

ChartFrameCaches::~ChartFrameCaches() = default;

void ChartFrameCaches::dropChartLayer() {
    ++m_layerDrops;
    m_layerRecorded = false;
    m_chartLayerPictureCache.reset();
    m_chartLayerImage.reset();
    m_layerSparse = SparseImage();
}

// The layer is defined here (range, mapper, key); its picture is recorded only when something
// draws it as a picture (a drag, an animation, the GPU, a background raster). A settled CPU
// frame rasterises the passes straight into the image, which costs a fraction of recording.
void ChartFrameCaches::rebuildChartLayer(uint64_t key) {
    ++m_chart.framePacing().stats().layerRec;
    m_chartLayerKey = key;
    m_chartLayerPictureCache.reset();
    m_layerRecorded = true;
    const ChartView& view = m_chart.view();
    const ChartView::Layout v = view.layout();
    if (v.visibleCount > 0) {
        m_layerPriceLo = v.shownPriceLo;
        m_layerPriceHi = v.shownPriceHi;
        CoordinateMapper m = view.mapperFor(v.viewport, m_layerPriceLo, m_layerPriceHi);
        m.firstPos = double(v.visibleFirst);
        m_layerMapper = m;
    }
    if (v.visibleCount == 0) {
        m_chartLayerImage.reset();
        return;
    }
    if (asyncChartRasterEligible()) {
        m_asyncRasterPicture = chartLayerPicture();
        if (m_asyncRasterInFlight)
            m_asyncRasterAgain = true;
        else
            startAsyncChartRaster();
    } else {
        m_chartLayerImage.reset();
    }
}

const sk_sp<SkPicture>& ChartFrameCaches::chartLayerPicture() {
    if (!m_chartLayerPictureCache && m_layerRecorded) {
        const SkRect bounds = SkRect::MakeWH(float(std::max(m_chart.width(), 1)), float(std::max(m_chart.height(), 1)));
        const double recordStarted = ChartFramePacing::clockMs();
        SkPictureRecorder recorder;
        SkCanvas* c = recorder.beginRecording(bounds);
        if (m_chart.view().layout().visibleCount > 0)
            m_chart.scene().recordChartLayer(c, m_layerMapper);
        m_chartLayerPictureCache = recorder.finishRecordingAsPicture();
        m_chart.framePacing().stats().recordNs += (ChartFramePacing::clockMs() - recordStarted) * 1e6;
    }
    return m_chartLayerPictureCache;
}

uint64_t ChartFrameCaches::currentRasterGeomSig() const {
    const ChartSurface::Raster raster = m_chart.surface().raster();
    const ChartView::Layout v = m_chart.view().layout();
    FrameKey k;
    k.add(uint64_t(raster.width)).add(uint64_t(raster.height)).add(uint64_t(int64_t(raster.scale * 1000)));
    k.add(v.viewport.first).add(v.viewport.visibleBars).addD(v.viewport.frac).addD(v.viewport.barWidth);
    k.addD(m_layerPriceLo).addD(m_layerPriceHi).addD(v.plotLeft).addD(v.plotWidth).addD(v.plotTop).addD(v.plotHeight);
    return k.h;
}

bool ChartFrameCaches::asyncChartRasterEligible() const {
    if (chartSyncRasterForced() || m_chart.framePacing().onGpu() || !m_chartLayerImage || fixedNowMsRef() != 0)
        return false;
    return currentRasterGeomSig() == m_rasterGeomSig;
}

void ChartFrameCaches::rasterChartLayerInBackground() {
    m_asyncRasterPicture = chartLayerPicture();
    startAsyncChartRaster();
}

void ChartFrameCaches::startAsyncChartRaster() {
    m_asyncRasterInFlight = true;
    const uint64_t generation = ++m_asyncRasterGeneration;
    const std::weak_ptr<int> guard = m_aliveGuard;
    QPointer<ChartCanvasV3> self(&m_chart);
    const sk_sp<SkPicture> picture = m_asyncRasterPicture;
    const float scale = m_chart.surface().raster().scale;
    const int w = std::max(1, int(std::lround(scale * m_chart.width())));
    const int h = std::max(1, int(std::lround(scale * m_chart.height())));
    const uint64_t signature = m_rasterGeomSig;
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

void ChartFrameCaches::adoptAsyncChartRaster(sk_sp<SkImage> image, uint64_t generation, uint64_t signature) {
    m_asyncRasterInFlight = false;
    if (generation != m_asyncRasterGeneration)
        return;
    const bool fits = signature == currentRasterGeomSig();
    if (m_asyncRasterAgain) {
        m_asyncRasterAgain = false;
        if (fits && m_chartLayerImage)
            startAsyncChartRaster();
        else if (!fits)
            m_chartLayerImage.reset();
        m_chart.update();
        return;
    }
    if (fits && image) {
        ++m_chart.framePacing().stats().imgRaster;
        m_chartLayerImage = std::move(image);
        ++m_adoptedImages;
    } else {
        m_chartLayerImage.reset();
    }
    m_chart.markDirty();
    m_chart.update();
}

sk_sp<SkImage> ChartFrameCaches::rasterizeLayerInto(QImage& pixels,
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

void ChartFrameCaches::drawLayerImageStretched(SkCanvas* canvas) {
    if (!m_chartLayerImage)
        return;
    if (m_layerSparse.image().get() != m_chartLayerImage.get())
        m_layerSparse.assign(m_chartLayerImage);
    m_layerSparse.draw(canvas, 0, 0);
}

void ChartFrameCaches::rasterizeChartLayer() {
    m_chartLayerImage.reset();
    // The scan of the last raster would hold its pixels, and the new one would need a buffer
    // of its own; the scan's own buffers stay for the next raster's.
    m_layerSparse.release();
    if (!m_layerRecorded)
        return;
    const double rasterStarted = ChartFramePacing::clockMs();
    m_chartLayerImage = rasterizeLayerInto(m_layerPixels, [this](SkCanvas* c) {
        // The passes draw straight into the raster (the same calls the picture holds, from the
        // same state): replaying a recorded picture costs more than drawing it again.
        if (m_chart.view().layout().visibleCount > 0)
            m_chart.scene().recordChartLayer(c, m_layerMapper);
    });
    if (m_chartLayerImage)
        m_rasterGeomSig = currentRasterGeomSig();
    if (m_chartLayerImage)
        ++m_chart.framePacing().stats().imgRaster;
    m_chart.framePacing().stats().rasterNs += (ChartFramePacing::clockMs() - rasterStarted) * 1e6;
}

uint64_t ChartFrameCaches::motionLayerRepaints() const { return m_motionLayer ? m_motionLayer->repaints() : 0; }
uint64_t ChartFrameCaches::motionFrames() const { return m_motionLayer ? m_motionLayer->draws() : 0; }

// What the motion picture shows, leaving out where the view is.
uint64_t ChartFrameCaches::motionContentKey() const {
    const ChartSurface::Raster raster = m_chart.surface().raster();
    const ChartView::Layout v = m_chart.view().layout();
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

bool ChartFrameCaches::motionLayerFits() const {
    return m_motionLayer && m_motionLayer->fits(motionContentKey(), motionView(), m_chart.view().layout().plotWidth);
}

// Paints the layer's passes over the view and half as much again around it: the plot, the
// price range and the bars in view are widened for the passes while they paint, then put back.
void ChartFrameCaches::paintMotionLayer(const CoordinateMapper& view, uint64_t key) {
    if (!m_motionLayer)
        m_motionLayer = std::make_unique<ChartMotionLayer>();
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
    const Saved saved{m_layerPriceLo, m_layerPriceHi, m_layerMapper};
    const uint64_t painted = end > first ? end - first : 0;
    m_layerPriceLo = lo;
    m_layerPriceHi = hi;
    m_layerMapper = wide;
    m_motionRaster = true;
    const double started = ChartFramePacing::clockMs();
    m_chart.view().paintOver(wide.plotLeft, area.fTop, area.fRight - wide.plotLeft, area.height(), first, painted, lo,
                             hi, [&] {
                                 m_motionLayer->repaint(key, wide, area, m_chart.surface().raster().scale,
                                                      [this, &wide, painted](SkCanvas* c) {
                                                          if (painted > 0)
                                                              m_chart.scene().recordChartLayer(c, wide);
                                                      });
                             });
    m_chart.framePacing().stats().rasterNs += (ChartFramePacing::clockMs() - started) * 1e6;
    m_motionRaster = false;
    m_layerPriceLo = saved.layerLo;
    m_layerPriceHi = saved.layerHi;
    m_layerMapper = saved.mapper;
}

CoordinateMapper ChartFrameCaches::motionView() const {
    const ChartView::Layout v = m_chart.view().layout();
    CoordinateMapper view = m_chart.view().priceMapper();
    // The rows sit where the scene tail puts them: whole pixels of scroll from the first row.
    view.firstPos = double(v.visibleFirst) - double(v.scrollShiftPx) / std::max(double(view.barWidth), 1e-3);
    return view;
}

// The layer of a moving view: the passes tied to the plot's edge, drawn for this view, and over
// them the motion picture placed for it (painted again only when the view left it).
void ChartFrameCaches::drawMotionFrameLayer(SkCanvas* canvas) {
    const CoordinateMapper view = motionView();
    const uint64_t key = motionContentKey();
    if (!m_motionLayer || !m_motionLayer->fits(key, view, m_chart.view().layout().plotWidth))
        paintMotionLayer(view, key);
    const ChartView::Layout v = m_chart.view().layout();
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
    m_motionLayer->draw(canvas, view);
    canvas->restore();
}

void ChartFrameCaches::dropScaledCaches() {
    dropChartLayer();
    m_layerPixels = QImage();
    m_baseSnapshot.reset();
    m_chromeImage.reset();
    m_fixedChromeHeld = false;
    m_fixedChromePieces.clear();
}

void ChartFrameCaches::forgetComposedFrame() {
    m_frameHash = 0;
    m_baseKey = 0;
    m_baseSnapshot.reset();
}

ChartFrameCaches::Compose ChartFrameCaches::planCompose(uint64_t base, uint64_t hash) {
    if (base != m_baseKey || !m_baseSnapshot) {
        if (base == m_baseKey && hash == m_frameHash)
            return Compose::Nothing;
        m_baseKey = base;
        m_frameHash = hash;
        return Compose::Whole;
    }
    if (hash == m_frameHash)
        return Compose::Nothing;
    m_frameHash = hash;
    return Compose::Tail;
}

void ChartFrameCaches::composeWhole(const std::function<void()>& draw) {
    m_composingOnRaster = true;
    draw();
    m_composingOnRaster = false;
    m_tailDamage.clearChanged();
}

std::vector<QRect> ChartFrameCaches::composeTail(SkCanvas* c, QImage& pixels, const sk_sp<SkImage>& under,
                                                           float scale, const std::function<void()>& drawTail,
                                                           bool& all) {
    c->resetMatrix();
    m_tailDamage.clearChanged();
    // The snapshot goes back only where the last tail drew, but for the readouts' parts whose
    // keys held; the rest of the surface still holds it.
    declareTailParts(scale);
    m_tailDamage.restore(pixels, under->qimage(), under->uniqueID());
    if (m_tailDamage.lastRestoredPixels() < 0) {
        SkPaint copy;
        copy.setBlendMode(SkBlendMode::kSrc);
        c->drawImage(under, 0, 0, SkSamplingOptions(), &copy);
    }
    c->scale(scale, scale);
    m_tailOnRaster = true;
    m_tailDamage.record(c);
    LiveReadoutLayer& readouts = m_chart.overlays().liveReadoutLayer();
    readouts.setFrameParts(&m_tailDamage);
    m_chart.overlays().layers().setFrameParts(&m_tailDamage);
    drawTail();
    m_chart.overlays().layers().setFrameParts(nullptr);
    readouts.setFrameParts(nullptr);
    m_tailDamage.finish(c);
    m_tailOnRaster = false;
    if (m_tailDamage.broken()) {
        // The tail drew where the chrome was kept, over it instead of under it, or came back
        // under a kept part where it could not draw that part again: the frame is composed
        // whole.
        composeWhole([this, c] { m_chart.renderScene(c); });
        all = true;
        return {};
    }
    all = m_tailDamage.changedAll() || m_tailDamage.lastRestoredPixels() < 0;
    std::vector<QRect> spans;
    if (!all)
        spans = m_tailDamage.changedSpans();
    m_tailDamage.clearChanged();
    return spans;
}

void ChartFrameCaches::declareTailParts(float scale) {
    // A drawn-level snapshot is taken from the raster halfway through the tail, and would hold
    // the kept parts' pixels where they are no longer drawn: with drawings, nothing is kept.
    const ChartDrawingTools& drawings = m_chart.drawings();
    if (!drawings.levels().isEmpty() || !drawings.alertLines().isEmpty())
        return;
    ChartOverlays& overlays = m_chart.overlays();
    // The parts' keys are taken from the inputs this frame draws them with: declared from the
    // last frame's, a part whose inputs moved (the session box over a history answer's new
    // bars) was drawn with another key than declared, and the whole frame composed again.
    overlays.feedCornerNotices();
    overlays.feedLiveReadout();
    if (overlays.gexData().levelsEnabled())
        overlays.gexLevelsLayer();
    const ChartLayerView view = overlays.layerView(scale);
    std::array<QRectF, ChartLayerList::kKeptParts> listedReaches;
    const auto listed = overlays.layers().partKeys(view, &listedReaches);
    std::array<LiveReadoutLayer::PartReach, 4> reaches;
    const auto readouts = overlays.liveReadoutLayer().partKeys(view, &reaches);
    constexpr size_t readoutParts = std::tuple_size_v<decltype(readouts)>;
    static_assert(LiveReadoutLayer::kHeaderPart == ChartLayerList::kKeptParts + 1 &&
                  LiveReadoutLayer::kCrosshairPart - LiveReadoutLayer::kHeaderPart + 1 == int(readoutParts) &&
                  LiveReadoutLayer::kCrosshairPart <= FrameDamage::kMaxParts);
    std::array<uint64_t, ChartLayerList::kKeptParts + readoutParts> keys{};
    std::copy(listed.begin(), listed.end(), keys.begin());
    std::copy(readouts.begin(), readouts.end(), keys.begin() + listed.size());
    // The layers' parts in list order, then the readouts' in the order they draw.
    m_tailDamage.declareParts(keys);
    // In device pixels, out to what the canvas records of a draw: a stroke of a logical pixel
    // and the pad it adds for smoothing.
    const float grow = float(SkCanvas::kDamagePad) + 2 * scale + 1;
    const auto onDevice = [&](const QRectF& box) {
        return QRectF(box.x() * scale - grow, box.y() * scale - grow, box.width() * scale + 2 * grow,
                      box.height() * scale + 2 * grow)
            .toAlignedRect();
    };
    for (size_t i = 0; i < listed.size(); ++i)
        if (const QRectF& box = listedReaches[i]; keys[i] != 0 && !box.isEmpty()) {
            const QRect device = onDevice(box);
            m_tailDamage.declareReach(int(i) + 1, std::span<const QRect>(&device, 1));
        }
    for (size_t i = 0; i < readoutParts; ++i) {
        const LiveReadoutLayer::PartReach& reach = reaches[i];
        if (keys[listed.size() + i] == 0 || reach.count == 0)
            continue;
        QRect device[std::size(reach.boxes)];
        for (int b = 0; b < reach.count; ++b)
            device[b] = onDevice(reach.boxes[b]);
        m_tailDamage.declareReach(LiveReadoutLayer::kHeaderPart + int(i),
                                  std::span<const QRect>(device, size_t(reach.count)));
    }
}

void ChartFrameCaches::keepBase(SkSurface& raster) {
    m_baseSnapshot = raster.makeImageSnapshotReusing(std::move(m_baseSnapshot));
}

void ChartFrameCaches::dropBase() { m_baseSnapshot.reset(); }

bool ChartFrameCaches::startTail(SkCanvas* canvas, QSize pixels) {
    m_tailOnRaster = bool(m_baseSnapshot);
    if (m_tailOnRaster) {
        // The next frame puts the base back only where this tail draws.
        m_tailDamage.composed(m_baseSnapshot->uniqueID(), pixels);
        m_tailDamage.record(canvas);
    } else {
        m_tailDamage.forget();
    }
    return m_tailOnRaster;
}

void ChartFrameCaches::finishTail(SkCanvas* canvas) {
    if (m_tailOnRaster)
        m_tailDamage.finish(canvas);
    m_tailOnRaster = false;
}

void ChartFrameCaches::drawToImage(const std::function<void()>& render) {
    m_framePrepared = false;
    m_renderingToImage = true;
    render();
    m_renderingToImage = false;
}

void ChartFrameCaches::renderToImage(const std::function<void()>& prepare,
                                               const std::function<void()>& render) {
    m_framePrepared = false;
    prepare();
    m_framePrepared = true;
    m_renderingToImage = true;
    render();
    m_renderingToImage = false;
    m_framePrepared = false;
}

void ChartFrameCaches::layChromeBands(SkCanvas* canvas, std::span<const SkRect> bands) {
    if (!m_chromeImage)
        return;
    // A drawn-level snapshot is a copy of the raster under the chrome: the chrome is laid and
    // taken up again with the tail there, and a snapshot taken over a kept chrome is dropped.
    const bool levels = bool(m_chart.drawings().levelsSnapshot());
    if (m_tailOnRaster && levels && m_tailDamage.overlayKept())
        m_chart.drawings().dropLevelsSnapshot();
    if (!m_tailOnRaster || levels || !canvas->getTotalMatrix().isIdentity()) {
        for (const SkRect& band : bands)
            if (!band.isEmpty())
                canvas->drawImageRect(m_chromeImage.get(), band, band, SkSamplingOptions(), nullptr,
                                      SkCanvas::kStrict_SrcRectConstraint);
        return;
    }
    std::vector<QRect> rects;
    rects.reserve(bands.size());
    for (const SkRect& band : bands)
        if (!band.isEmpty())
            rects.push_back(QRect(QPoint(int(band.fLeft), int(band.fTop)),
                                  QPoint(int(band.fRight) - 1, int(band.fBottom) - 1)));
    m_tailDamage.layOverlay(canvas, *m_chromeImage, rects, m_chromeKey);
}

const sk_sp<SkImage>& ChartFrameCaches::chromeImageFor(uint64_t key) {
    if (key != m_chromeKey) {
        m_chromeKey = key;
        m_chromeImage.reset();
        return m_chromeImage;
    }
    if (!m_chromeImage)
        rebuildChromeImage();
    return m_chromeImage;
}

void ChartFrameCaches::dropChromeImage() {
    m_chromeKey = 0;
    m_chromeImage.reset();
    m_fixedChromeKey = 0;
    m_fixedChromeHeld = false;
    m_fixedChromePieces.clear();
}

bool ChartFrameCaches::fixedChromeFor(uint64_t key, std::span<const SkRect> bands) {
    if (key != m_fixedChromeKey) {
        m_fixedChromeKey = key;
        m_fixedChromeHeld = false;
        m_fixedChromePieces.clear();
        return false;
    }
    if (m_fixedChromeHeld)
        return true;
    if (m_chart.width() <= 0 || m_chart.height() <= 0)
        return false;
    const float r = float(m_chart.devicePixelRatioF());
    const int w = std::max(1, int(std::lround(r * m_chart.width()))),
              h = std::max(1, int(std::lround(r * m_chart.height())));
    // Drawn whole into pixels of its own, only its pieces with ink are kept: the top strip and
    // the focus's edges, not the empty gutter and time axis it shares the bands of with the
    // labels, nor a buffer the size of the chart.
    QImage pixels(w, h, QImage::Format_ARGB32_Premultiplied);
    if (pixels.isNull())
        return false;
    pixels.fill(Qt::transparent);
    sk_sp<SkSurface> surface =
        SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(w, h), pixels.bits(), size_t(pixels.bytesPerLine()));
    if (!surface)
        return false;
    SkCanvas* c = surface->getCanvas();
    c->resetMatrix();
    c->scale(r, r);
    m_chart.scene().drawFixedChrome(c);
    surface->endPainting();
    surface.reset();
    m_fixedChromePieces.clear();
    for (const SkRect& band : bands) {
        const QRect area =
            QRect(QPoint(int(band.fLeft), int(band.fTop)), QPoint(int(band.fRight) - 1, int(band.fBottom) - 1)) &
            pixels.rect();
        int left = area.right() + 1, right = area.left() - 1, top = area.bottom() + 1, bottom = area.top() - 1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(pixels.constScanLine(y));
            int x = area.left();
            while (x <= area.right() && row[x] == 0)
                ++x;
            if (x > area.right())
                continue;
            int last = area.right();
            while (row[last] == 0)
                --last;
            left = std::min(left, x);
            right = std::max(right, last);
            top = std::min(top, y);
            bottom = y;
        }
        if (left <= right) {
            const QRect ink(QPoint(left, top), QPoint(right, bottom));
            m_fixedChromePieces.push_back({ink.topLeft(), SkImage::adopt(pixels.copy(ink))});
        }
    }
    m_fixedChromeHeld = true;
    return true;
}

void ChartFrameCaches::layFixedChrome(SkCanvas* canvas) {
    if (!m_fixedChromeHeld)
        return;
    for (const FixedChromePiece& piece : m_fixedChromePieces)
        canvas->drawImage(piece.image.get(), float(piece.at.x()), float(piece.at.y()));
}

void ChartFrameCaches::rebuildChromeImage() {
    m_chromeImage.reset();
    if (m_chart.width() <= 0 || m_chart.height() <= 0)
        return;
    const float r = float(m_chart.devicePixelRatioF());
    const int w = std::max(1, int(std::lround(r * m_chart.width()))),
              h = std::max(1, int(std::lround(r * m_chart.height())));
    // A snapshot of a surface would copy the whole chart's pixels on every new chrome; the image
    // takes these instead, and they are drawn into again only when nothing holds them any more.
    if (m_chromePixels.size() != QSize(w, h) || !m_chromePixels.isDetached())
        m_chromePixels = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    if (m_chromePixels.isNull())
        return;
    sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(w, h), m_chromePixels.bits(),
                                                      size_t(m_chromePixels.bytesPerLine()));
    if (!surface)
        return;
    SkCanvas* c = surface->getCanvas();
    c->resetMatrix();
    c->clear(SK_ColorTRANSPARENT);
    c->scale(r, r);
    m_chart.scene().drawChrome(c);
    surface->endPainting();
    surface.reset();
    m_chromeImage = SkImage::adopt(m_chromePixels);
}

} // namespace quorvane
