// The chart's raster surface: composing a frame on it (whole or its tail over the kept base)
// and making it anew when the widget's size or density changes.
#include "chart/ChartSurface.h"
#include "chart/ChartCanvasV3.h"
#include "chart/ChartScene.h"
#include "chart/ChartDrawingTools.h"
#include "chart/ChartFrameCaches.h"
#include "chart/ChartFramePacing.h"
#include "chart/ChartView.h"

#include "render/canvas/DamageTiles.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkSurface.h"

#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace quorvane {

ChartSurface::ChartSurface(ChartCanvasV3& chart) : m_chart(chart) {}

ChartSurface::~ChartSurface() = default;

float ChartSurface::rasterScaleFor(const QWidget* w) {
    return qEnvironmentVariableIsSet("QUORVANE_LOGICAL_RASTER") ? 1.0f : float(w->devicePixelRatioF());
}

bool ChartSurface::resizeHeldBack() const { return m_deferredResize && m_deferredResize->isActive(); }

bool ChartSurface::canComposeAhead() const {
    return m_rasterSurface && m_canvasWidth == m_chart.width() && m_canvasHeight == m_chart.height() &&
           m_presentedFromSurface;
}

void ChartSurface::composeAhead(const Viewport& view) {
    composeOnSurface();
    m_composedAhead = true;
    m_composedAheadView = view;
    // Only what is in sight is asked for. A part of the chart out of sight (its right edge, where
    // a dock narrower than the chart's least width clips it) is never shown, so it stays
    // unpresented: asked for again with every frame, it woke the window for a paint of nothing.
    // The paint that brings it into sight shows it from the surface as it then stands.
    if (m_unpresented.isEmpty())
        return;
    if (const QRegion due = m_unpresented & m_chart.visibleRegion(); !due.isEmpty())
        m_chart.update(due);
}

bool ChartSurface::composedAheadStands() const {
    const Viewport& now = m_chart.view().viewportToMove();
    const Viewport& was = m_composedAheadView;
    const bool sameView = was.first == now.first && was.frac == now.frac && was.visibleBars == now.visibleBars &&
                          was.barWidth == now.barWidth;
    const ChartFramePacing& pacing = m_chart.framePacing();
    if (!m_composedAhead || !sameView || pacing.cursorFrameAsked() || pacing.anotherFrameAsked())
        return false;
    // Drawing the prints again here would compose a second frame within the interval, and show
    // only the part of it where the first one changed.
    if (pacing.isDirty())
        return !pacing.dirtiedSinceComposeAhead();
    return m_chart.scene().computeBaseKey() == m_chart.frameCaches().baseKey() &&
           m_chart.scene().computeFrameHash() == m_chart.frameCaches().frameHash();
}

void ChartSurface::takeScale(float scale) {
    m_rasterScale = scale;
    m_rasterSurface.reset();
    m_rasterPixels = QImage();
}

void ChartSurface::composeOnSurface() {
    ChartFrameCaches& caches = m_chart.frameCaches();
    const uint64_t h = m_chart.scene().prepareFrame();
    m_composedPointer = m_chart.view().pointer();
    caches.notePrepared(true);
    const uint64_t b = m_chart.scene().computeBaseKey();
    // The canvas, and the painter under it, stay from frame to frame: beginning a painter on
    // the surface cost a live frame more than drawing what changed.
    SkCanvas* c = m_rasterSurface->getCanvas();
    if (!c->resetForFrame()) {
        m_rasterSurface->endPainting();
        c = m_rasterSurface->getCanvas();
    }
    switch (caches.planCompose(b, h)) {
    case ChartFrameCaches::Compose::Nothing:
        break;
    case ChartFrameCaches::Compose::Whole:
        caches.composeWhole([&] { m_chart.renderScene(c); });
        m_unpresented = m_chart.rect();
        break;
    case ChartFrameCaches::Compose::Tail: {
        // Over an unchanged drawn-level pass only what follows it is painted again.
        const sk_sp<SkImage>& levels = m_chart.drawings().levelsSnapshot();
        const uint64_t levelsKey = levels ? m_chart.scene().computeLevelsKey() : 0;
        const bool fromLevels = levelsKey != 0 && levelsKey == m_chart.drawings().levelsKey();
        const sk_sp<SkImage>& under = fromLevels ? levels : caches.base();
        bool all = false;
        const std::vector<QRect> changed = caches.composeTail(
            c, m_rasterPixels, under, m_rasterScale,
            [&] {
                m_chart.scene().drawSceneTail(c, {m_rasterSurface.get(), fromLevels});
            },
            all);
        if (all) {
            m_unpresented = m_chart.rect();
        } else {
            const QRegion region = logicalRegion(changed, m_rasterScale, m_chart.rect());
            if (m_unpresented.isEmpty())
                m_unpresented = region;
            else
                m_unpresented += region;
        }
        break;
    }
    }
    caches.notePrepared(false);
}

void ChartSurface::noteResize() {
    if (m_chart.width() == m_canvasWidth && m_chart.height() == m_canvasHeight && m_rasterSurface) {
        if (m_deferredResize)
            m_deferredResize->stop();
        m_chart.framePacing().fitGpuHost();
        return;
    }
    if (!m_resizeClock.isValid())
        m_resizeClock.start();
    const int64_t now = m_resizeClock.elapsed();
    const int64_t since = now - m_lastResizeMs;
    m_lastResizeMs = now;
    if (since > 199 || !m_rasterSurface || !m_presentedFromSurface || m_chart.framePacing().onGpu()) {
        applyDeferredResize();
        return;
    }
    if (!m_deferredResize) {
        m_deferredResize = new QTimer(&m_chart);
        m_deferredResize->setSingleShot(true);
        QObject::connect(m_deferredResize, &QTimer::timeout, &m_chart, [this] { applyDeferredResize(); });
    }
    m_deferredResize->start(90);
    m_chart.update();
}

void ChartSurface::applyDeferredResize() {
    const float scale = rasterScaleFor(&m_chart);
    if (m_chart.width() == m_canvasWidth && m_chart.height() == m_canvasHeight && m_rasterSurface &&
        scale == m_rasterScale) {
        m_chart.framePacing().fitGpuHost();
        m_chart.update();
        return;
    }
    m_canvasWidth = m_chart.width();
    m_canvasHeight = m_chart.height();
    m_rasterScale = scale;
    m_chart.frameCaches().dropScaledCaches();
    m_chart.frameCaches().forgetComposedFrame();
    m_chart.drawings().dropLevelsSnapshot();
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
        m_chart.framePacing().fitGpuHost();
        m_chart.markDirty();
        m_chart.update();
    } else {
        m_rasterSurface.reset();
        m_rasterPixels = QImage();
    }
}

} // namespace quorvane
