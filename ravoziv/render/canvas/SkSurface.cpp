/*
 * Provides drawing surfaces in main memory, either in a buffer of their own or over the caller's
 * pixels. The base class makes the canvas on first use and drops it when painting ends; the raster
 * class supplies the image and copies it for snapshots. The factories validate size and format
 * before any surface exists.
 */
#include "render/canvas/SkSurface.h"

#include <QImage>

#include <cstring>

#include "render/canvas/SkCanvas.h"

namespace {

class RasterSurface final : public SkSurface {
public:
    RasterSurface(const SkImageInfo& info, QImage image) : SkSurface(info, nullptr), m_image(std::move(image)) {}
    // Ends painting here because m_image is destroyed before the base class's canvas, which still
    // paints on it.
    ~RasterSurface() override { endPainting(); }
    sk_sp<SkImage> makeImageSnapshot() override {
        // The painter writes straight into the buffer, so a shared copy would change with it.
        QImage copy = m_image.copy();
        return SkImage::adopt(std::move(copy));
    }
    sk_sp<SkImage> makeImageSnapshotReusing(sk_sp<SkImage> previous) override {
        QImage pixels = SkImage::reclaimPixels(std::move(previous));
        // A mismatch in size, format or stride falls back to a fresh copy; a null image fails on
        // size. Equal strides let a single memcpy carry all rows, padding included.
        if (pixels.size() != m_image.size() || pixels.format() != m_image.format() ||
            pixels.bytesPerLine() != m_image.bytesPerLine())
            return makeImageSnapshot();
        std::memcpy(pixels.bits(), m_image.constBits(), size_t(m_image.sizeInBytes()));
        return SkImage::adopt(std::move(pixels));
    }

protected:
    QPaintDevice* paintDevice() override { return &m_image; }

private:
    QImage m_image;
};

QImage::Format rasterFormat(const SkImageInfo& info) {
    switch (info.colorType()) {
    case kRGBA_8888_SkColorType:
        return QImage::Format_RGBA8888_Premultiplied;
    case kBGRA_8888_SkColorType:
        // Qt defines this format as a 32-bit word, so the bytes lie in B, G, R, A order on
        // little-endian machines.
        return QImage::Format_ARGB32_Premultiplied;
    default:
        return QImage::Format_Invalid;
    }
}

} // namespace

SkSurface::SkSurface(const SkImageInfo& info, GrDirectContext* context) : m_info(info), m_context(context) {}

SkSurface::~SkSurface() = default;

SkCanvas* SkSurface::getCanvas() {
    // After endPainting the next call makes a new canvas, so pointers obtained earlier must not be
    // used again.
    if (!m_canvas) {
        beforePainting();
        m_canvas = std::make_unique<SkCanvas>(paintDevice());
    }
    return m_canvas.get();
}

void SkSurface::endPainting() { m_canvas.reset(); }

sk_sp<SkSurface> SkSurfaces::Raster(const SkImageInfo& info, size_t, const SkSurfaceProps*) {
    const QImage::Format format = rasterFormat(info);
    if (info.isEmpty() || format == QImage::Format_Invalid || info.width() > 32768 || info.height() > 32768)
        return nullptr;
    QImage image(info.width(), info.height(), format);
    if (image.isNull())
        return nullptr;
    // QImage leaves new pixels uninitialised.
    image.fill(Qt::transparent);
    return sk_sp<SkSurface>(new RasterSurface(info, std::move(image)));
}

sk_sp<SkSurface> SkSurfaces::WrapPixels(const SkImageInfo& info, void* pixels, size_t rowBytes, const SkSurfaceProps*) {
    const QImage::Format format = rasterFormat(info);
    if (!pixels || info.isEmpty() || format == QImage::Format_Invalid || rowBytes < info.minRowBytes())
        return nullptr;
    // This constructor neither copies nor frees the buffer, so the caller must keep it alive as
    // long as the surface.
    QImage image(static_cast<uchar*>(pixels), info.width(), info.height(), qsizetype(rowBytes), format);
    return sk_sp<SkSurface>(new RasterSurface(info, std::move(image)));
}
