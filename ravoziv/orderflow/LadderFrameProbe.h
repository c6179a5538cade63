// What a test, a benchmark or a self-test reads of the frames a ladder paints: the raster it
// composed, the rows and where they sit, the click areas, the inside market it drew from and
// the frame pacing's counters. The ladder implements it; a reader includes this header, not
// the ladder's.
#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

#include "orderflow/DomLadderTypes.h"

namespace quorvane {

class DomFlowDetector;
class SkiaGlCanvas;

class LadderFrameProbe {
public:
    // Renders one frame into the raster surface the way a paint does, without a widget
    // painter; false when there is no settled surface.
    virtual bool renderRasterFrame() = 0;
    virtual const QImage& rasterImage() const = 0;
    virtual QSize surfaceSize() const = 0;
    virtual bool resizeSettled() const = 0;
    virtual const std::vector<DomLadderTypes::LadderRow>& rows() const = 0;
    virtual int rowCount() const = 0;
    virtual float rowsTop() const = 0;
    virtual float rowHeight() const = 0;
    virtual double tickSize() const = 0;
    virtual QRectF hitRect(DomLadderTypes::Hit hit) const = 0;
    virtual const DomLadderTypes::SceneColumns& lastSceneColumns() const = 0;
    // Where the last frame put the stats box (0 none, 1 left panel, 2 top, 3 bottom strip).
    virtual int statsBoxShownPlacement() const = 0;
    virtual bool hasBook() const = 0;
    virtual double bestBid() const = 0;
    virtual double bestAsk() const = 0;
    virtual double lastTradePrice() const = 0;
    // The session profile's volume, its point of control and the VWAP its latch shows.
    virtual double sessionVolume() const = 0;
    virtual double sessionPocPrice() const = 0;
    virtual double latchedVwap() const = 0;
    // The depth-flow marks the frame draws.
    virtual const DomFlowDetector& flowDetector() const = 0;
    virtual void setLastTradeForTest(double price, int64_t atMs, bool buy) = 0;
    virtual SkiaGlCanvas* gpuCanvas() const = 0;
    // Pacing: one timeout of the frame timer now, and what the frames so far cost.
    virtual void frameTick() = 0;
    virtual uint64_t frameCount() const = 0;
    virtual int64_t lastFrameTickMs() const = 0;
    virtual uint64_t gridRebuilds() const = 0;
    virtual int rowsPaintedLastFrame() const = 0;
    // The next frame is drawn whole, its grid layer too, as on a new surface: the picture a
    // kept frame must equal. And how many device pixels the last frame drew again (all of them
    // when whole).
    virtual void forgetKeptFrame() = 0;
    virtual qint64 lastFramePixelsDrawn() const = 0;
    // How often a side-column view was painted into its layer instead of reused.
    virtual uint64_t sideColumnCacheRepaints() const = 0;
    virtual QString profSummary() const = 0;

protected:
    ~LadderFrameProbe() = default;
};

} // namespace quorvane
