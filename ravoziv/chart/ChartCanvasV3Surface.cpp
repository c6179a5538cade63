// The chart's raster surface: composing a frame on it (whole or its tail over the kept base)
// and making it anew when the widget's size or density changes.
#include "chart/ChartCanvasV3Surface.h"
#include "chart/ChartCanvasV3Scene.h"
#include "chart/ChartCanvasV3Drawings.h"
#include "chart/ChartCanvasV3FrameCaches.h"
#include "chart/ChartCanvasV3FramePacing.h"
#include "chart/ChartCanvasV3View.h"

#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkSurface.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace quorvane {

// Keeps one raster surface on which frames are composed, either when a frame is due or ahead of
// the paint that shows it. Composing prepares the scene, lets the frame caches choose between
// nothing, the whole scene and the tail, and gathers the touched areas in `unpresented`. A frame
// composed ahead counts only while the view and the dirty flags still agree with it. Resizes go
// through a short timer, so a burst of them rebuilds the surface once at its end instead of at
// each step.
ChartCanvasV3::Surface::Surface(ChartCanvasV3& chart) : m_chart(chart) {}

ChartCanvasV3::Surface::~Surface() = default;

float ChartCanvasV3::Surface::rasterScaleFor(const QWidget* w) {
    // Only the variable's presence counts: set to 0 or to nothing, it still forces one pixel per
    // logical pixel.
    return qEnvironmentVariableIsSet("QUORVANE_LOGICAL_RASTER") ? 1.0f : float(w->devicePixelRatioF());
}

bool ChartCanvasV3::Surface::canComposeAhead() const {
    // The size test fails while a resize waits on its timer, so nothing is composed ahead at a
    // size the widget has already left.
    return rasterSurface && canvasWidth == m_chart.width() && canvasHeight == m_chart.height() && presentedFromSurface;
}

void ChartCanvasV3::Surface::composeAhead(const Viewport& view) {
    composeOnSurface();
    composedAhead = true;
    composedAheadView = view;
    if (!unpresented.isEmpty())
        m_chart.update(unpresented);
}

bool ChartCanvasV3::Surface::composedAheadStands() const {
    const Viewport& now = m_chart.view().viewport;
    const Viewport& was = composedAheadView;
    const bool sameView = was.first == now.first && was.frac == now.frac && was.visibleBars == now.visibleBars &&
                          was.barWidth == now.barWidth;
    const FramePacing& pacing = m_chart.framePacing();
    // A moved crosshair or a requested extra frame needs new drawing even when the view is the
    // same.
    if (!composedAhead || !sameView || pacing.cursorDirty || pacing.repaintAgain)
        return false;
    // Drawing the prints again here would compose a second frame within the interval, and show
    // only the part of it where the first one changed.
    if (pacing.frameDirty)
        return !pacing.dirtiedSinceComposeAhead;
    // With no dirty flag set, the keys are still compared, which catches state that changed
    // without marking the frame dirty.
    return m_chart.scene().computeBaseKey() == m_chart.frameCaches().baseKey &&
           m_chart.scene().computeFrameHash() == m_chart.frameCaches().frameHash;
}

void ChartCanvasV3::Surface::takeScale(float scale) {
    rasterScale = scale;
    // The surface goes before the image because it draws into that image's memory. Without a
    // surface, applyDeferredResize cannot return early and builds a new one.
    rasterSurface.reset();
    rasterPixels = QImage();
}

// Needs an existing surface, which canComposeAhead checks for the composing ahead.
void ChartCanvasV3::Surface::composeOnSurface() {
    FrameCaches& caches = m_chart.frameCaches();
    const uint64_t h = m_chart.scene().prepareFrame();
    caches.notePrepared(true);
    const uint64_t b = m_chart.scene().computeBaseKey();
    SkCanvas* c = rasterSurface->getCanvas();
    switch (caches.planCompose(b, h)) {
    case FrameCaches::Compose::Nothing:
        break;
    case FrameCaches::Compose::Whole:
        caches.composeWhole([&] { m_chart.renderScene(c); });
        unpresented = m_chart.rect();
        break;
    case FrameCaches::Compose::Tail: {
        // Over an unchanged drawn-level pass only what follows it is painted again.
        const sk_sp<SkImage>& levels = m_chart.drawings().levelsSnapshot();
        const uint64_t levelsKey = levels ? m_chart.scene().computeLevelsKey() : 0;
        // A key of 0 means the pass follows the pointer, so it never counts as a match, even
        // against a stored 0.
        const bool fromLevels = levelsKey != 0 && levelsKey == m_chart.drawings().levelsKey();
        const sk_sp<SkImage>& under = fromLevels ? levels : caches.base();
        bool all = false;
        const std::vector<QRect> changed = caches.composeTail(
            c, rasterPixels, under, rasterScale,
            [&] { m_chart.scene().drawSceneTail(c, {rasterSurface.get(), fromLevels}); }, all);
        if (all) {
            unpresented = m_chart.rect();
        } else {
            // Device rectangles to the logical pixels that cover them.
            const float s = rasterScale > 0 ? rasterScale : 1.0f;
            const QRect widget = m_chart.rect();
            for (const QRect& d : changed) {
                const int l = int(std::floor(float(d.left()) / s)), t = int(std::floor(float(d.top()) / s));
                // QRect's right and bottom are inclusive, hence the + 1. At scale 1.5, device
                // columns 10 to 19 become 6 to 14 (10 / 1.5 rounded down, 20 / 1.5 rounded up), so
                // partly covered logical pixels are repainted too.
                const int r = int(std::ceil(float(d.right() + 1) / s)), b = int(std::ceil(float(d.bottom() + 1) / s));
                unpresented += QRect(l, t, r - l, b - t).intersected(widget);
            }
        }
        break;
    }
    }
    rasterSurface->endPainting();
    caches.notePrepared(false);
}

void ChartCanvasV3::Surface::noteResize() {
    if (m_chart.width() == canvasWidth && m_chart.height() == canvasHeight && rasterSurface) {
        if (deferredResize)
            deferredResize->stop();
        m_chart.framePacing().fitGpuHost();
        return;
    }
    if (!resizeClock.isValid())
        resizeClock.start();
    const int64_t now = resizeClock.elapsed();
    const int64_t since = now - lastResizeMs;
    lastResizeMs = now;
    // A resize after a pause of 200 ms or more is applied at once, as is one with no presented
    // raster frame to keep showing or with the GPU drawing.
    if (since > 199 || !rasterSurface || !presentedFromSurface || m_chart.framePacing().onGpu()) {
        applyDeferredResize();
        return;
    }
    if (!deferredResize) {
        deferredResize = new QTimer(&m_chart);
        deferredResize->setSingleShot(true);
        QObject::connect(deferredResize, &QTimer::timeout, &m_chart, [this] { applyDeferredResize(); });
    }
    // Each further resize restarts the wait. After a pause, sizes arriving at 0, 50 and 100 ms
    // give one rebuild at 0 and one near 190, which reads the widget's size at that moment.
    deferredResize->start(90);
    m_chart.update();
}

void ChartCanvasV3::Surface::applyDeferredResize() {
    const float scale = rasterScaleFor(&m_chart);
    if (m_chart.width() == canvasWidth && m_chart.height() == canvasHeight && rasterSurface && scale == rasterScale) {
        m_chart.framePacing().fitGpuHost();
        m_chart.update();
        return;
    }
    canvasWidth = m_chart.width();
    canvasHeight = m_chart.height();
    rasterScale = scale;
    m_chart.frameCaches().dropScaledCaches();
    m_chart.frameCaches().forgetComposedFrame();
    m_chart.drawings().dropLevelsSnapshot();
    if (canvasWidth > 0 && canvasHeight > 0) {
        const int w = std::max(1, int(std::lround(scale * canvasWidth)));
        const int h = std::max(1, int(std::lround(scale * canvasHeight)));
        // The surface draws into pixels the chart owns, so presenting a frame reads them in place.
        rasterSurface.reset();
        rasterPixels = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        // A failed image allocation leaves the surface null, so the next noteResize does not take
        // its early return.
        if (!rasterPixels.isNull())
            rasterSurface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(w, h), rasterPixels.bits(),
                                                   size_t(rasterPixels.bytesPerLine()));
        presentedFromSurface = false;
        m_chart.framePacing().fitGpuHost();
        m_chart.markDirty();
        m_chart.update();
    } else {
        rasterSurface.reset();
        rasterPixels = QImage();
    }
}

} // namespace quorvane
