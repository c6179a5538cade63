/*
 * Wraps QImages as pictures with an id of their own, and moves pixels in from copies or encoded
 * bytes and out to caller memory or PNG. Creation goes through adopt, which refuses null images,
 * so a new SkImage has pixels. They leave it again only through reclaimPixels, which demands sole
 * ownership of both the object and its buffer.
 */
#include "render/canvas/SkImage.h"

#include <QBuffer>

#include <atomic>
#include <cstring>

namespace {
std::atomic<uint32_t> g_nextImageId{1};

// Any alpha type other than unpremultiplied, opaque included, maps to the premultiplied format.
// Unknown colour types give Format_Invalid, which readPixels turns into a failure.
QImage::Format qtFormat(const SkImageInfo& info) {
    switch (info.colorType()) {
    case kAlpha_8_SkColorType:
        return QImage::Format_Alpha8;
    case kRGBA_8888_SkColorType:
        return info.alphaType() == kUnpremul_SkAlphaType ? QImage::Format_RGBA8888
                                                         : QImage::Format_RGBA8888_Premultiplied;
    case kBGRA_8888_SkColorType:
        return info.alphaType() == kUnpremul_SkAlphaType ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied;
    default:
        return QImage::Format_Invalid;
    }
}
} // namespace

SkImage::SkImage(QImage image)
    : m_image(std::move(image)), m_id(g_nextImageId.fetch_add(1, std::memory_order_relaxed)) {}

sk_sp<SkImage> SkImage::adopt(QImage image) {
    if (image.isNull())
        return nullptr;
    return sk_sp<SkImage>(new SkImage(std::move(image)));
}

QImage SkImage::reclaimPixels(sk_sp<SkImage> image) {
    // The caller has to move its reference in; one it keeps would make unique() false.
    // isDetached() also rules out a QImage elsewhere that shares the buffer, since painting into
    // that would force a copy.
    if (!image || !image->unique() || !image->m_image.isDetached())
        return {};
    return std::move(image->m_image);
}

SkImageInfo SkImage::imageInfo() const {
    switch (m_image.format()) {
    case QImage::Format_RGBA8888_Premultiplied:
        return SkImageInfo::Make(width(), height(), kRGBA_8888_SkColorType, kPremul_SkAlphaType);
    case QImage::Format_RGBA8888:
        return SkImageInfo::Make(width(), height(), kRGBA_8888_SkColorType, kUnpremul_SkAlphaType);
    case QImage::Format_ARGB32:
        return SkImageInfo::Make(width(), height(), kBGRA_8888_SkColorType, kUnpremul_SkAlphaType);
    case QImage::Format_Alpha8:
        return SkImageInfo::Make(width(), height(), kAlpha_8_SkColorType, kPremul_SkAlphaType);
    // Formats not listed above, ARGB32_Premultiplied among them, are reported as N32
    // premultiplied.
    default:
        return SkImageInfo::MakeN32Premul(width(), height());
    }
}

bool SkImage::readPixels(GrDirectContext*, const SkImageInfo& dstInfo, void* dstPixels, size_t dstRowBytes, int srcX,
                         int srcY) const {
    const QImage::Format format = qtFormat(dstInfo);
    if (!dstPixels || format == QImage::Format_Invalid || dstInfo.isEmpty() || dstRowBytes < dstInfo.minRowBytes())
        return false;
    // The rectangle must lie wholly inside the image and is not clipped: reading 20 pixels from x
    // = 90 of a 100-pixel-wide image fails.
    if (srcX < 0 || srcY < 0 || srcX + dstInfo.width() > width() || srcY + dstInfo.height() > height())
        return false;
    // Cropping first means only the requested part is converted. Rows are then copied singly
    // because the strides can differ: an Alpha8 row 3 pixels wide takes 4 bytes in a QImage but
    // only 3 are written, leaving the destination's padding untouched.
    const QImage part = m_image.copy(srcX, srcY, dstInfo.width(), dstInfo.height()).convertToFormat(format);
    for (int y = 0; y < part.height(); ++y)
        std::memcpy(static_cast<uint8_t*>(dstPixels) + size_t(y) * dstRowBytes, part.constScanLine(y),
                    dstInfo.minRowBytes());
    return true;
}

sk_sp<SkImage> SkImages::RasterFromQImage(const QImage& image) {
    if (image.isNull())
        return nullptr;
    // A plain QImage copy would share the buffer; the deep copy also cuts ties to external memory
    // the source may wrap.
    QImage copy = image.copy();
    return SkImage::adopt(std::move(copy));
}

sk_sp<SkImage> SkImages::DeferredFromEncodedData(sk_sp<SkData> encoded) {
    if (!encoded || encoded->isEmpty())
        return nullptr;
    QImage image;
    // Decoding happens here, at once, so bad bytes show up as null now and not at first draw.
    if (!image.loadFromData(encoded->byteArray()))
        return nullptr;
    return SkImage::adopt(std::move(image));
}

sk_sp<SkData> SkPngEncoder::Encode(GrDirectContext*, const SkImage* image, const Options& options) {
    if (!image)
        return nullptr;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Qt's PNG quality runs opposite to a compression level, 100 being the least compressed. Level
    // 6 gives 40, 0 gives 100, and 12 is clamped to 9 and gives 10.
    const int quality = 100 - std::clamp(options.fZLibLevel, 0, 9) * 10;
    if (!image->qimage().save(&buffer, "PNG", quality))
        return nullptr;
    return SkData::MakeFromByteArray(bytes);
}
