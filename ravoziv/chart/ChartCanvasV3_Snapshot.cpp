// The chart copied as a picture: the scene rendered off screen at a higher density, a caption
// band under it, on the clipboard. The export density must not leak into the screen: every
// cache made at it is dropped again, so the next frame on screen is composed from scratch.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3Overlays.h"
#include "chart/ChartCanvasV3Scene.h"
#include "chart/ChartCanvasV3Surface.h"
#include "chart/ChartCanvasV3Drawings.h"
#include "chart/ChartCrosshair.h"
#include "chart/ChartCanvasV3FrameCaches.h"
#include "chart/ChartCanvasV3FramePacing.h"

#include "chart/ChartLayerList.h"
#include "chart/ChartSnapshot.h"
#include "core/Logging.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkPicture.h"
#include "render/canvas/SkSurface.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QPixmap>

#include <cmath>

namespace quorvane {

QImage ChartCanvasV3::Scene::renderSceneAtScale(float scale) {
    if (m_chart.surface().canvasWidth < 1 || m_chart.surface().canvasHeight < 1 || !(scale > 0))
        return {};
    const float kept = m_chart.surface().rasterScale;
    const float exportScale = scale * kept;
    // Layers kept at the raster scale: a picture at another scale must not reuse them, and the
    // screen must not reuse the export's.
    const auto dropScaled = [this] {
        m_chart.frameCaches().dropChartLayer();
        m_chart.frameCaches().layerPixels = QImage();
        m_chart.frameCaches().baseSnapshot.reset();
        m_chart.drawings().dropPictures();
        m_chart.frameCaches().chromeImage.reset();
        m_chart.m_crosshair->dropCache();
        m_chart.overlays().layers().dropCaches(); // the heat layer's picture, image and buffer among them
        m_chart.surface().rasterSurface.reset();
        m_chart.surface().rasterPixels = QImage();
    };
    m_chart.surface().rasterScale = exportScale;
    dropScaled();

    const int w = std::max(1, int(std::lround(exportScale * m_chart.surface().canvasWidth)));
    const int h = std::max(1, int(std::lround(exportScale * m_chart.surface().canvasHeight)));
    // The scene clears every pixel to an opaque colour, so premultiplied pixels drawn into an RGB32
    // buffer are already its RGB32 pixels: the result owns them without a converting copy.
    QImage result(w, h, QImage::Format_RGB32);
    sk_sp<SkSurface> surface;
    if (!result.isNull())
        surface =
            SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(w, h), result.bits(), size_t(result.bytesPerLine()));
    if (surface) {
        m_chart.frameCaches().framePrepared = false;
        prepareFrame();
        m_chart.frameCaches().framePrepared = true;
        // The layers go onto the export as vectors: rasterising them at the export density first
        // would paint every candle twice for a picture that is shown once.
        const bool keepInteracting = m_chart.framePacing().interacting,
                   keepAnimating = m_chart.framePacing().rangeAnimating;
        m_chart.framePacing().interacting = true;
        m_chart.framePacing().rangeAnimating = true;
        m_chart.frameCaches().renderingToImage = true;
        m_chart.renderScene(surface->getCanvas());
        m_chart.frameCaches().renderingToImage = false;
        m_chart.framePacing().interacting = keepInteracting;
        m_chart.framePacing().rangeAnimating = keepAnimating;
        m_chart.frameCaches().framePrepared = false;
        surface->endPainting();
        surface.reset();
    } else {
        result = QImage();
    }

    m_chart.surface().rasterScale = kept;
    dropScaled();
    m_chart.surface().presentedFromSurface = false;
    m_chart.frameCaches().frameHash = 0;
    m_chart.frameCaches().baseKey = 0;
    m_chart.markDirty();
    m_chart.update();
    return result;
}

void ChartCanvasV3::copySnapshotToClipboard() {
    QImage image = m_scene->renderSceneAtScale(2.0f);
    if (image.isNull()) {
        const QPixmap grabbed = grab();
        if (grabbed.isNull())
            return;
        image = grabbed.toImage();
        if (image.isNull())
            return;
    }
    const QString caption = snapshotCaption(m_symbol, m_timeframe, QDateTime::currentMSecsSinceEpoch());
    const QImage stamped = withExportMark(image, caption);
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(stamped);
    logFormatted(LogLevel::Info, "chartv3: snapshot -> clipboard ({}x{} dpr={:.1f} {})", stamped.width(),
                 stamped.height(), stamped.devicePixelRatio(), m_symbol.toStdString());
    emit snapshotCopied(m_symbol);
}

} // namespace quorvane
