// Turns a chart layer's recorded picture into a device-scale image covering only what the
// drawing touched, so a cached layer costs one image draw per frame.
#pragma once

#include "render/canvas/SkRefCnt.h"
#include "render/canvas/SkRect.h"

#include <QPoint>

#include <vector>

class SkImage;
class SkPicture;

namespace quorvane {

// Rasterises `picture` (recorded on a width × height logical frame) at `ratio` over the
// bounding box of `regions`. Leaves `image` empty when nothing was drawn or no surface could be
// made; `origin` is the device pixel of the image's top-left corner.
void rasterizePictureRegions(const sk_sp<SkPicture>& picture, const std::vector<SkRect>& regions, float width,
                             float height, float ratio, bool surfacesAllowed, sk_sp<SkImage>& image, QPoint& origin);

} // namespace quorvane
