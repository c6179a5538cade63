// An immutable picture: a snapshot of a surface, a decoded file or a copied QImage. The
// pixels are owned by the image alone, so nothing drawn later can change it.
#pragma once

#include <QImage>

#include "render/canvas/SkData.h"
#include "render/canvas/SkImageInfo.h"

class GrDirectContext;

enum class SkFilterMode { kNearest, kLinear };
enum class SkMipmapMode { kNone, kNearest, kLinear };
struct SkSamplingOptions {
    SkFilterMode filter = SkFilterMode::kNearest;
    SkMipmapMode mipmap = SkMipmapMode::kNone;
    constexpr SkSamplingOptions() = default;
    constexpr explicit SkSamplingOptions(SkFilterMode f, SkMipmapMode m = SkMipmapMode::kNone) : filter(f), mipmap(m) {}
};

class SkImage final : public SkRefCnt {
public:
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    SkISize dimensions() const { return {width(), height()}; }
    SkIRect bounds() const { return SkIRect::MakeWH(width(), height()); }
    SkImageInfo imageInfo() const;
    uint32_t uniqueID() const { return m_id; }
    bool isTextureBacked() const { return false; }
    // Copies a rectangle of pixels starting at (srcX, srcY) into `dst`, converted to its format.
    bool readPixels(GrDirectContext*, const SkImageInfo& dstInfo, void* dstPixels, size_t dstRowBytes, int srcX,
                    int srcY) const;

    // Qt interop: the pixels (premultiplied ARGB32 or as decoded); shares, never writes.
    const QImage& qimage() const { return m_image; }

    // Takes `image` as it is; callers hand over an image nobody else paints into.
    static sk_sp<SkImage> adopt(QImage image);
    // The pixels of `image` for drawing into again, when nothing else holds the image or its
    // buffer; a null QImage otherwise. Saves a large frame buffer from being freed and faulted
    // in anew on every frame.
    static QImage reclaimPixels(sk_sp<SkImage> image);

private:
    explicit SkImage(QImage image);
    QImage m_image;
    uint32_t m_id = 0;
};

namespace SkImages {
// Deep copy of `image`.
sk_sp<SkImage> RasterFromQImage(const QImage& image);
// Decodes PNG, JPEG or any format Qt reads; null when the bytes do not decode.
sk_sp<SkImage> DeferredFromEncodedData(sk_sp<SkData> encoded);
} // namespace SkImages

namespace SkPngEncoder {
struct Options {
    int fZLibLevel = 6;
};
// Null when the image is null or cannot be encoded.
sk_sp<SkData> Encode(GrDirectContext*, const SkImage* image, const Options& options = {});
} // namespace SkPngEncoder
