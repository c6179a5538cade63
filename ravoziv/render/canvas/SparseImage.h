// A mostly transparent picture placed on a raster canvas many times, moved and stretched along
// the axes (a chart's layer or its drawings while the view moves): the rows are scanned once for
// the stretches that hold anything, and each placement samples and blends only those, instead of
// blending every pixel of the picture as Qt's stretched copy does.
#pragma once

#include <cstdint>
#include <vector>

#include <QRect>

#include "render/canvas/SkImage.h"
#include "render/canvas/SkRefCnt.h"

class SkCanvas;

namespace quorvane {

// How many groups of four pixels placements on this thread copied from rows composed over the
// ground beneath, and how many they blended where a ground was kept (for tests and benchmarks).
struct SparseImageCounts {
    uint64_t composedQuads = 0, blendedQuads = 0;
};
SparseImageCounts sparseImageCounts();

// While one lives, placements on this thread blend every pixel afresh and keep no ground: what
// a picture drawn whole for comparison is drawn with.
class SparseImageComposingOff {
public:
    SparseImageComposingOff();
    ~SparseImageComposingOff();
    SparseImageComposingOff(const SparseImageComposingOff&) = delete;
    SparseImageComposingOff& operator=(const SparseImageComposingOff&) = delete;
};

class SparseImage {
public:
    SparseImage() = default;
    explicit SparseImage(sk_sp<SkImage> image);

    // Scans `image` in place of the picture held, keeping the buffers of the last one (a layer
    // rasterised again while the range eases is scanned anew every few frames).
    void assign(sk_sp<SkImage> image);

    const sk_sp<SkImage>& image() const { return m_image; }
    // Hands the picture back (to reuse its pixels) and forgets it; its buffers stay for the
    // next one assigned.
    sk_sp<SkImage> release();
    explicit operator bool() const { return bool(m_image); }

    // Draws the picture with its top left at (left, top) under the canvas's transform, with
    // nearest sampling and source-over, as drawImage would (sampling may fall a pixel the other
    // way at the edge of a stretched pixel). Falls back to drawImage when the canvas cannot be
    // written directly or its transform is more than a positive scale and a move.
    void draw(SkCanvas* canvas, float left, float top) const;

private:
    bool prepareGround(const QImage& target, const QRect& area, int ox) const;
    const uint32_t* composedRow(int r, const uint32_t* in, int ox, const QRect& area) const;
    void forgetGround() const;

    static constexpr int kChunk = 8;
    sk_sp<SkImage> m_image;
    std::vector<uint32_t> m_rowStart; // per row, its first run in m_runs; one more at the end
    std::vector<uint16_t> m_runs;     // pairs of chunk indices [first, end) with content
    // The ground row of the target the rows are composed over (its columns in m_groundArea, the
    // picture placed `m_groundOx` across), and the rows composed over it, each made on first use.
    mutable std::vector<uint32_t> m_ground;
    mutable QRect m_groundArea;
    mutable int m_groundOx = 0;
    mutable std::vector<uint32_t> m_composed;
    mutable std::vector<uint8_t> m_composedMade;
    mutable uint64_t m_composedQuads = 0, m_blendedQuads = 0; // in the last placement
    mutable int m_groundWait = 0;                             // placements before another ground is looked for
};

} // namespace quorvane
