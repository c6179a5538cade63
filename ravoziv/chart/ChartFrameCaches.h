// The chart's frame caches: the chart layer (its range, its mapper, its picture and its raster,
// made on the GUI thread or on a pool thread), the base the tail frames are drawn over, the
// picture shown while the view moves, and the chrome and the shade kept from frame to frame. The
// frame scheduler decides when each is used; the caches know how each is made and when it no
// longer stands for the frame.
#pragma once

#include "chart/ChartBarsView.h"
#include "chart/Viewport.h"
#include "render/canvas/FrameDamage.h"
#include "render/canvas/SkRefCnt.h"
#include "render/canvas/SparseImage.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class SkCanvas;
class SkImage;
class SkPicture;
class SkSurface;
struct SkRect;

namespace quorvane {

class ChartCanvasV3;
class ChartMotionLayer;

class ChartFrameCaches {
public:
    explicit ChartFrameCaches(ChartCanvasV3& chart);
    ~ChartFrameCaches();
    ChartFrameCaches(const ChartFrameCaches&) = delete;
    ChartFrameCaches& operator=(const ChartFrameCaches&) = delete;

    // --- the chart layer
    // Forgets the layer: the next frame defines it again even when its key comes out equal.
    void dropChartLayer();
    // Defines the layer for the frame of `key` (range, mapper) and starts its background raster
    // where one may stand in for it.
    void rebuildChartLayer(uint64_t key);
    // Whether the layer is defined (key, range, mapper) and may be drawn, and the frame key it was
    // defined for.
    bool layerRecorded() const { return m_layerRecorded; }
    uint64_t chartLayerKey() const { return m_chartLayerKey; }
    // How often the layer was dropped, and how many background rasters were taken in: both
    // change what lies below the tail.
    uint64_t layerDrops() const { return m_layerDrops; }
    uint64_t adoptedImages() const { return m_adoptedImages; }
    // The layer recorded as a picture, recorded on first use.
    const sk_sp<SkPicture>& chartLayerPicture();
    void rasterizeChartLayer();
    // The layer's raster, null while none stands for it.
    const sk_sp<SkImage>& layerImage() const { return m_chartLayerImage; }
    bool hasLayerImage() const { return bool(m_chartLayerImage); }
    // Draws the layer's raster at the canvas's origin under its transform, nearest pixel, only
    // where the layer drew: the rows are scanned once per raster.
    void drawLayerImageStretched(SkCanvas* canvas);
    // The price range the chart layer was defined over.
    ChartPriceRange layerRange() const { return {m_layerPriceLo, m_layerPriceHi}; }
    // The mapper the chart layer was recorded with (the heat's bands are placed by it).
    const CoordinateMapper& layerMapping() const { return m_layerMapper; }
    // Paints into `pixels` at the raster scale, cleared first, and hands them over as an image
    // without a copy. The pixels are drawn into again only once nothing holds the last image;
    // otherwise a new buffer is taken. Null when no surface could be made.
    // Content, when given, names the only pixels paint touches: just those are cleared.
    sk_sp<SkImage> rasterizeLayerInto(QImage& pixels, const std::function<void(SkCanvas*)>& paint,
                                      const std::function<QRect()>& content = {});
    // The background raster of the chart layer: whether one may stand in for the current layer,
    // one started for the layer as it stands, and an image adopted the way a job's return does
    // (tests drive both ends); whether one runs.
    bool asyncChartRasterEligible() const;
    uint64_t currentRasterGeomSig() const;
    void rasterChartLayerInBackground();
    void adoptAsyncChartRaster(sk_sp<SkImage> image, uint64_t generation, uint64_t signature);
    bool backgroundRasterRunning() const { return m_asyncRasterInFlight; }

    // --- the picture shown while the view moves (ChartMotionLayer)
    CoordinateMapper motionView() const;
    uint64_t motionContentKey() const;
    // Whether the motion picture painted last still stands for the view.
    bool motionLayerFits() const;
    void paintMotionLayer(const CoordinateMapper& view, uint64_t key);
    void drawMotionFrameLayer(SkCanvas* canvas);
    // How often the picture was painted, and how many frames showed it.
    uint64_t motionLayerRepaints() const;
    uint64_t motionFrames() const;
    // Whether the layer's passes are painting the motion picture: the passes tied to the plot's
    // right edge (the visible profile, the gamma ladder) are left out and drawn for each frame
    // instead.
    bool paintingMotionPicture() const { return m_motionRaster; }

    // --- chrome
    void rebuildChromeImage();
    // Forgets the chrome image: the next frame draws the chrome afresh.
    void dropChromeImage();
    // The chrome image kept for `key`, made when none is kept. Null on the first frame of a new
    // key (a chrome that changes from frame to frame is drawn afresh, never kept) and when none
    // can be made.
    const sk_sp<SkImage>& chromeImageFor(uint64_t key);
    // Lays the chrome image within `bands` (device pixels, the canvas's matrix the identity).
    // A tail drawn on the on-screen raster over the kept base leaves the chrome in place from
    // frame to frame: it is laid again only where the base came back or the tail drew under it.
    void layChromeBands(SkCanvas* canvas, std::span<const SkRect> bands);
    // Whether the chrome's fixed part is kept for `key`: its pieces with ink within `bands`
    // (device pixels) are made on the second frame asking for the same key, none on the first.
    bool fixedChromeFor(uint64_t key, std::span<const SkRect> bands);
    // Lays the kept pieces of the fixed part (the canvas's matrix the identity).
    void layFixedChrome(SkCanvas* canvas);

    // --- what a new surface, density or GPU switch leaves stale
    // The caches kept at the raster's density: the chart layer and its pixels, the base and the
    // chrome.
    void dropScaledCaches();
    // The frame composed last: the next one is composed whole.
    void forgetComposedFrame();

    // --- composing a frame at rest on the raster surface
    // What the surface must draw for a frame of these keys: nothing (it holds the frame), the
    // whole frame, or the tail over the base kept from the last whole frame. The keys are taken.
    enum class Compose { Nothing, Whole, Tail };
    Compose planCompose(uint64_t base, uint64_t hash);
    // The keys of the frame composed last (0: none).
    uint64_t baseKey() const { return m_baseKey; }
    uint64_t frameHash() const { return m_frameHash; }
    // The frame is prepared (its keys computed) until the compose ends.
    void notePrepared(bool on) { m_framePrepared = on; }
    bool isPrepared() const { return m_framePrepared; }
    // Draws the whole frame on the raster; the tail's record of where it drew starts over.
    void composeWhole(const std::function<void()>& draw);
    // Whether the frame being drawn is composed on the on-screen raster surface, and whether its
    // tail draws there over the kept base.
    bool composingOnRaster() const { return m_composingOnRaster; }
    bool tailOnRaster() const { return m_tailOnRaster; }
    // The composed frame without its tail: kept as a copy of `raster` (reusing the last copy's
    // pixels where nothing else holds them), or dropped.
    void keepBase(SkSurface& raster);
    void dropBase();
    const sk_sp<SkImage>& base() const { return m_baseSnapshot; }
    // The tail of a whole frame composed on the raster starts: over a kept base the record of
    // where it draws starts with it, otherwise the record is forgotten. Whether it draws over
    // the base; then tailParts() is where its parts are recorded until finishTail.
    bool startTail(SkCanvas* canvas, QSize pixels);
    FrameDamage* tailParts() { return m_tailOnRaster ? &m_tailDamage : nullptr; }
    void finishTail(SkCanvas* canvas);
    // Where the tails drew over the base and which of their parts stayed in place.
    const FrameDamage& tailDamage() const { return m_tailDamage; }
    // Puts `under` back where the last tail drew over `pixels` (all of it when that is not
    // known), draws the tail at `scale` and returns the device rectangles it changed; empty with
    // `all` set when the whole surface must be shown again.
    std::vector<QRect> composeTail(SkCanvas* canvas, QImage& pixels, const sk_sp<SkImage>& under, float scale,
                                   const std::function<void()>& drawTail, bool& all);
    // Declares the keys of the tail's parts that stay in place while they hold, before the
    // snapshot goes back under the tail.
    void declareTailParts(float scale);
    // Prepares a frame and renders it into a picture or an export instead of the widget:
    // nothing of it counts as a painted frame, and the next paint prepares its own.
    void renderToImage(const std::function<void()>& prepare, const std::function<void()>& render);
    // Renders a frame that prepares itself into an image instead of the widget.
    void drawToImage(const std::function<void()>& render);
    bool renderingToImage() const { return m_renderingToImage; }

private:
    void startAsyncChartRaster();

    ChartCanvasV3& m_chart;

    // The chart layer: defined (key, range, mapper) and may be drawn; drops make it redrawn even
    // when its key comes out equal.
    bool m_layerRecorded = false;
    uint64_t m_layerDrops = 0;
    sk_sp<SkPicture> m_chartLayerPictureCache;
    sk_sp<SkImage> m_chartLayerImage;
    uint64_t m_chartLayerKey = 0;
    double m_layerPriceLo = 0, m_layerPriceHi = 1;
    CoordinateMapper m_layerMapper;
    QImage m_layerPixels; // the pixels of the synchronously rasterised layer image
    SparseImage m_layerSparse; // the layer image's stretches with content, once it is stretched
    // The background raster: the geometry the last image was made for, the job's generation,
    // whether one runs and whether another is due once it returns.
    uint64_t m_rasterGeomSig = 0;
    uint64_t m_asyncRasterGeneration = 0;
    bool m_asyncRasterInFlight = false;
    bool m_asyncRasterAgain = false;
    sk_sp<SkPicture> m_asyncRasterPicture;
    uint64_t m_adoptedImages = 0;
    // Expires with the chart: a raster job's return is dropped once it has gone.
    std::shared_ptr<int> m_aliveGuard = std::make_shared<int>(0);

    // The composed frame without its tail, and where the tail drew over it on the raster.
    sk_sp<SkImage> m_baseSnapshot;
    FrameDamage m_tailDamage;
    bool m_tailOnRaster = false; // the tail draws on the on-screen raster over a base snapshot
    uint64_t m_baseKey = 0;
    uint64_t m_frameHash = 0;
    bool m_framePrepared = false;
    bool m_composingOnRaster = false; // renderScene draws on the on-screen raster surface
    bool m_renderingToImage = false;  // renderSceneToImage: not a painted frame

    std::unique_ptr<ChartMotionLayer> m_motionLayer;
    bool m_motionRaster = false;

    uint64_t m_chromeKey = 0;
    // The chrome is drawn into these pixels and handed over as the image, which shares them:
    // once the image goes they are drawn into again.
    QImage m_chromePixels;
    sk_sp<SkImage> m_chromeImage;
    // The chrome's fixed part: the pieces of its bands that hold ink, each where it lies.
    struct FixedChromePiece {
        QPoint at;
        sk_sp<SkImage> image;
    };
    uint64_t m_fixedChromeKey = 0;
    bool m_fixedChromeHeld = false;
    std::vector<FixedChromePiece> m_fixedChromePieces;
};

} // namespace quorvane
