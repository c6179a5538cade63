// The chart copied as a picture: the scene rendered off screen at a higher density, a caption
// band under it, on the clipboard. The export density must not leak into the screen: every
// cache made at it is dropped again, so the next frame on screen is composed from scratch.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartScene.h"
#include "chart/ChartSurface.h"
#include "chart/ChartDrawingTools.h"
#include "chart/ChartFrameCaches.h"
#include "chart/ChartFramePacing.h"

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

QImage ChartScene::renderSceneAtScale(float scale) {
    const ChartSurface::Raster raster = m_chart.surface().raster();
    if (raster.width < 1 || raster.height < 1 || !(scale > 0))
        return {};
    const float kept = raster.scale;
    const float exportScale = scale * kept;
    // Layers kept at the raster scale: a picture at another scale must not reuse them, and the
    // screen must not reuse the export's.
    const auto takeScale = [this](float s) {
        m_chart.surface().takeScale(s);
        m_chart.frameCaches().dropScaledCaches();
        m_chart.drawings().dropPictures();
        // The heat layer's picture, image and buffer and the crosshair's card among them.
        m_chart.overlays().layers().dropCaches();
    };
    takeScale(exportScale);

    const int w = std::max(1, int(std::lround(exportScale * raster.width)));
    const int h = std::max(1, int(std::lround(exportScale * raster.height)));
    // The scene clears every pixel to an opaque colour, so premultiplied pixels drawn into an RGB32
    // buffer are already its RGB32 pixels: the result owns them without a converting copy.
    QImage result(w, h, QImage::Format_RGB32);
    sk_sp<SkSurface> surface;
    if (!result.isNull())
        surface =
            SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(w, h), result.bits(), size_t(result.bytesPerLine()));
    if (surface) {
        // The layers go onto the export as vectors: rasterising them at the export density first
        // would paint every candle twice for a picture that is shown once.
        m_chart.frameCaches().renderToImage(
            [this] { prepareFrame(); },
            [&] { m_chart.framePacing().drawAsMoving([&] { m_chart.renderScene(surface->getCanvas()); }); });
        surface->endPainting();
        surface.reset();
    } else {
        result = QImage();
    }

    takeScale(kept);
    m_chart.surface().forgetPresented();
    m_chart.frameCaches().forgetComposedFrame();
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
    emit m_events->snapshotCopied(m_symbol);
}

} // namespace quorvane
