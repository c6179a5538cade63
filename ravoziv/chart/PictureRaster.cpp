// One rasterisation of a recorded layer for every cached chart layer (the study panes and the
// legends), so the buffer handling and the device-pixel rounding cannot drift apart.
#include "chart/PictureRaster.h"

#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkImageInfo.h"
#include "render/canvas/SkPicture.h"
#include "render/canvas/SkSurface.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvane {

void rasterizePictureRegions(const sk_sp<SkPicture>& picture, const std::vector<SkRect>& regions, float width,
                             float height, float ratio, bool surfacesAllowed, sk_sp<SkImage>& image, QPoint& origin) {
    image.reset();
    // The image covers only the bounding box of what was drawn.
    SkRect box = SkRect::MakeEmpty();
    for (const SkRect& r : regions)
        box = box.isEmpty() ? r
                            : SkRect::MakeLTRB(std::min(box.fLeft, r.fLeft), std::min(box.fTop, r.fTop),
                                               std::max(box.fRight, r.fRight), std::max(box.fBottom, r.fBottom));
    const int ox = std::max(0, int(std::floor(box.fLeft * ratio))), oy = std::max(0, int(std::floor(box.fTop * ratio)));
    const int ex = std::min(int(std::lround(ratio * width)), int(std::ceil(box.fRight * ratio)));
    const int ey = std::min(int(std::lround(ratio * height)), int(std::ceil(box.fBottom * ratio)));
    if (ex <= ox || ey <= oy || !surfacesAllowed)
        return;
    // A fresh buffer per recording, handed to the image as it is: no clear of the old one and no
    // copy of the new one.
    QImage buffer(ex - ox, ey - oy, QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::transparent);
    sk_sp<SkSurface> surface = buffer.isNull()
                                   ? nullptr
                                   : SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(buffer.width(), buffer.height()),
                                                            buffer.bits(), size_t(buffer.bytesPerLine()));
    if (!surface)
        return;
    SkCanvas* c = surface->getCanvas();
    c->translate(float(-ox), float(-oy));
    c->scale(ratio, ratio);
    c->drawPicture(picture);
    surface->endPainting();
    surface.reset();
    origin = QPoint(ox, oy);
    image = SkImage::adopt(std::move(buffer));
}

} // namespace quorvane
