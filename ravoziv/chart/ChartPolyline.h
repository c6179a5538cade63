// Long study lines stroked in pieces: Qt hands the blend of an operation covering more than 95
// spans to its worker pool, and on a busy machine the hand-over costs far more than the pixels,
// so a line is drawn as paths of at most about 80 device rows each.
#pragma once

#include "render/canvas/SkRect.h"

#include <cstddef>

class SkCanvas;
class SkPaint;

namespace quorvane {

// With `cull`, the pieces whose bounds (grown by `margin`) miss it are left out: what is drawn
// inside `cull` is exactly what the whole line draws there.
void strokePolyline(SkCanvas* canvas, const SkPoint* points, size_t count, const SkPaint& paint,
                    const SkRect* cull = nullptr, float margin = 0);

} // namespace quorvane
