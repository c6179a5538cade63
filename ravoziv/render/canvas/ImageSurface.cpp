// See ImageSurface.h.
#include "render/canvas/ImageSurface.h"

namespace quorvane {

void makeImageSurface(QImage& image, sk_sp<SkSurface>& surface, int w, int h, const QColor& clear) {
    // Released before the size check, so a call with w = 0 still drops the old pair.
    releaseImageSurface(image, surface);
    if (w <= 0 || h <= 0)
        return;
    image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    image.fill(clear);
    // The surface writes into the image's own memory, so the image must keep that buffer for as
    // long as the surface lives.
    surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(w, h), image.bits(), size_t(image.bytesPerLine()));
    if (!surface)
        image = QImage();
}

void releaseImageSurface(QImage& image, sk_sp<SkSurface>& surface) {
    if (surface)
        surface->endPainting();
    surface.reset();
    image = QImage();
}

} // namespace quorvane
