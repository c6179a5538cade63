// A raster canvas surface that draws straight into a QImage's pixels, so a widget's paint event
// shows the image without a copy.
#pragma once

#include <QColor>
#include <QImage>

#include "render/canvas/SkSurface.h"

namespace quorvane {

// Replaces image and surface with a w × h premultiplied pair cleared to `clear`; both are left
// empty for an empty size or when the pixels cannot be had.
void makeImageSurface(QImage& image, sk_sp<SkSurface>& surface, int w, int h, const QColor& clear);
// Ends the surface's painting before its pixels go away.
void releaseImageSurface(QImage& image, sk_sp<SkSurface>& surface);

} // namespace quorvane
