// The chart's raster surface: the pixels every CPU frame is composed into at the widget's size
// and density, what of them a paint has yet to show, and the resize that makes them anew (at
// once, or after a burst of resizes has settled while the old pixels are stretched).
#pragma once

#include "chart/ChartCanvasV3.h"
#include "chart/Viewport.h"
#include "render/canvas/SkRefCnt.h"

#include <QElapsedTimer>
#include <QImage>
#include <QRegion>

#include <cstdint>

class QTimer;
class QWidget;
class SkSurface;

namespace quorvane {

class ChartCanvasV3::Surface {
public:
    explicit Surface(ChartCanvasV3& chart);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Device pixels per logical pixel of a widget's raster (1 when the logical raster is forced).
    static float rasterScaleFor(const QWidget* w);

    // Prepares and composes the frame on the surface (whole, its tail over the snapshot, or not
    // at all when nothing changed) and adds what changed to `unpresented`.
    void composeOnSurface();
    // The widget was resized: the surface is made anew now, or once the resizes settle.
    void noteResize();
    void applyDeferredResize();

    // The size the surface is composed at and its density, as a value.
    struct Raster {
        int width = 0, height = 0;
        float scale = 1;
    };
    Raster raster() const { return {canvasWidth, canvasHeight, rasterScale}; }
    // Whether a frame at rest may be composed on the surface ahead of the paint: the surface is
    // at the widget's size and the last paint showed it.
    bool canComposeAhead() const;
    // Composes the frame for `view` ahead of the paint and asks for only what changed.
    void composeAhead(const Viewport& view);
    // Whether the frame the tick composed ahead is what the paint shows: nothing changed since
    // (the view is compared too: what the geometry derives from it is not keyed until prepared),
    // or only prints came, which the tick the pacing asks next draws.
    bool composedAheadStands() const;
    // Takes another density (an export's, then the screen's again): the pixels are made anew.
    void takeScale(float scale);
    // The window shows something other than the surface: the next paint presents it whole.
    void forgetPresented() { presentedFromSurface = false; }

    int canvasWidth = 0;
    int canvasHeight = 0;
    float rasterScale = 1.0f;
    sk_sp<SkSurface> rasterSurface;
    QImage rasterPixels; // the pixels rasterSurface draws into
    bool presentedFromSurface = false;
    // Where the surface changed since a paint last showed it. A frame the tick composes is
    // shown by asking Qt for this region alone, not for the whole widget.
    QRegion unpresented;
    bool composedAhead = false;  // the tick composed the frame the next paint shows
    Viewport composedAheadView;  // the view it was composed for

    QTimer* deferredResize = nullptr;
    QElapsedTimer resizeClock;
    int64_t lastResizeMs = -1000000;

private:
    ChartCanvasV3& m_chart;
};

} // namespace quorvane
