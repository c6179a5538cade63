// The chart's raster surface: the pixels every CPU frame is composed into at the widget's size
// and density, what of them a paint has yet to show, and the resize that makes them anew (at
// once, or after a burst of resizes has settled while the old pixels are stretched).
#pragma once

#include "chart/Viewport.h"
#include "render/canvas/SkRefCnt.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QRegion>

#include <cstdint>

class QTimer;
class QWidget;
class SkSurface;

namespace quorvane {

class ChartCanvasV3;
class ChartSurface {
public:
    explicit ChartSurface(ChartCanvasV3& chart);
    ~ChartSurface();
    ChartSurface(const ChartSurface&) = delete;
    ChartSurface& operator=(const ChartSurface&) = delete;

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
    Raster raster() const { return {m_canvasWidth, m_canvasHeight, m_rasterScale}; }
    // The pixels the frames are composed into, and the surface that draws into them (null until
    // the widget has a size).
    const QImage& pixels() const { return m_rasterPixels; }
    SkSurface* rasterSurface() const { return m_rasterSurface.get(); }
    // A picture of the whole widget is laid out at the widget's size; while a resize is held back
    // the surface's own size is put back after it.
    bool resizeHeldBack() const;
    void layOutAt(int width, int height) {
        m_canvasWidth = width;
        m_canvasHeight = height;
    }
    // Whether a frame at rest may be composed on the surface ahead of the paint: the surface is
    // at the widget's size and the last paint showed it.
    bool canComposeAhead() const;
    // Composes the frame for `view` ahead of the paint and asks for only what changed.
    void composeAhead(const Viewport& view);
    // Whether the frame the tick composed ahead is what the paint shows: nothing changed since
    // (the view is compared too: what the geometry derives from it is not keyed until prepared),
    // or only prints came, which the tick the pacing asks next draws.
    bool composedAheadStands() const;
    bool composedAhead() const { return m_composedAhead; }
    // A paint showed `shown` of the surface: what the tick composed ahead is taken.
    void notePresented(const QRegion& shown) {
        m_composedAhead = false;
        m_presentedFromSurface = true;
        m_unpresented -= shown;
    }
    // Whether the last paint showed the surface, and where it changed since a paint last showed
    // it. A frame the tick composes is shown by asking Qt for this region alone, not for the
    // whole widget.
    bool presentedFromSurface() const { return m_presentedFromSurface; }
    const QRegion& unpresented() const { return m_unpresented; }
    // Where the pointer was for the last frame composed on the surface (-1, -1 outside the
    // plot): the crosshair it drew is there, and so on screen once that frame was shown.
    QPoint composedPointer() const { return m_composedPointer; }
    // Takes another density (an export's, then the screen's again): the pixels are made anew.
    void takeScale(float scale);
    // The window shows something other than the surface: the next paint presents it whole.
    void forgetPresented() { m_presentedFromSurface = false; }

private:
    ChartCanvasV3& m_chart;
    int m_canvasWidth = 0;
    int m_canvasHeight = 0;
    float m_rasterScale = 1.0f;
    sk_sp<SkSurface> m_rasterSurface;
    QImage m_rasterPixels; // the pixels m_rasterSurface draws into
    bool m_presentedFromSurface = false;
    QRegion m_unpresented;
    QPoint m_composedPointer{-1, -1};
    bool m_composedAhead = false; // the tick composed the frame the next paint shows
    Viewport m_composedAheadView; // the view it was composed for

    QTimer* m_deferredResize = nullptr;
    QElapsedTimer m_resizeClock;
    int64_t m_lastResizeMs = -1000000;
};

} // namespace quorvane
