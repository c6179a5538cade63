// A mostly transparent picture placed on a raster canvas many times, moved and stretched along
// the axes (a chart's layer or its drawings while the view moves): the rows are scanned once for
// the stretches that hold anything, and each placement samples and blends only those, instead of
// blending every pixel of the picture as Qt's stretched copy does.
#pragma once

#include <cstdint>
#include <vector>

#include "render/canvas/SkImage.h"
#include "render/canvas/SkRefCnt.h"

class SkCanvas;

namespace quorvane {

class SparseImage {
public:
    SparseImage() = default;
    explicit SparseImage(sk_sp<SkImage> image);

    const sk_sp<SkImage>& image() const { return m_image; }
    // Hands the picture back (to reuse its pixels) and forgets it.
    sk_sp<SkImage> release();
    explicit operator bool() const { return bool(m_image); }

    // Draws the picture with its top left at (left, top) under the canvas's transform, with
    // nearest sampling and source-over, as drawImage would (sampling may fall a pixel the other
    // way at the edge of a stretched pixel). Falls back to drawImage when the canvas cannot be
    // written directly or its transform is more than a positive scale and a move.
    void draw(SkCanvas* canvas, float left, float top) const;

private:
    static constexpr int kChunk = 8;
    sk_sp<SkImage> m_image;
    std::vector<uint32_t> m_rowStart; // per row, its first run in m_runs; one more at the end
    std::vector<uint16_t> m_runs;     // pairs of chunk indices [first, end) with content
};

} // namespace quorvane
