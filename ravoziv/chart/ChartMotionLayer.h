// While the view moves (a drag of the plot or of the price axis, a fling, the wheel's zoom), the
// chart shows the layer under its scene tail as one picture painted with room around the view and
// placed for each frame by how far the bars and the price scale moved, instead of drawing the
// layer's passes again for every frame (replaying them costs a frame's whole budget). The view at
// rest paints them afresh. The picture is painted again when the view leaves it, when bars or
// prices are stretched past a factor of two, or when what it shows changed.
#pragma once

#include "chart/Viewport.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/SkRefCnt.h"
#include "render/canvas/SparseImage.h"

#include <QImage>

#include <cstdint>
#include <functional>

class SkCanvas;
class SkImage;

namespace quorvane {

class ChartMotionLayer {
public:
    // x' = a x + b and y' = c y + d: where a point of the painted picture lies in a view.
    struct Placement {
        float a = 1, b = 0, c = 1, d = 0;
    };

    ChartMotionLayer();
    ~ChartMotionLayer();

    // The logical area painted for a view: its plot and half as much again on every side.
    static SkRect paintArea(const CoordinateMapper& view, float plotWidth);
    // The view's map widened to that area: the same bars and prices land where they land in the
    // view, and the rows and prices of the margins around it are on the map too.
    static CoordinateMapper widened(const CoordinateMapper& view, const SkRect& area);

    bool valid() const { return bool(m_image); }
    uint64_t key() const { return m_key; }
    const CoordinateMapper& paintedMap() const { return m_painted; }
    // Where the picture lands in `view`; false when the maps cannot be related.
    bool placementFor(const CoordinateMapper& view, Placement& out) const;
    // The picture stands for `view`: same content, the view's plot inside what was painted, and
    // neither the bars nor the prices stretched by more than a factor of two.
    bool fits(uint64_t key, const CoordinateMapper& view, float plotWidth) const;
    // Paints the area of `map` at `scale` device pixels per logical one; `paint` draws in logical
    // coordinates. False when no buffer could be had.
    bool repaint(uint64_t key, const CoordinateMapper& map, const SkRect& area, float scale,
                 const std::function<void(SkCanvas*)>& paint);
    // Draws the picture placed for `view` (the caller clips to the plot).
    void draw(SkCanvas* canvas, const CoordinateMapper& view) const;
    void drop();
    uint64_t repaints() const { return m_repaints; }
    // How many frames showed the picture.
    uint64_t draws() const { return m_draws; }

private:
    QImage m_pixels;
    sk_sp<SkImage> m_image;
    SparseImage m_sparse; // the picture with its rows' content scanned, as each frame places it
    CoordinateMapper m_painted;
    SkRect m_area = SkRect::MakeEmpty();
    float m_scale = 1;
    uint64_t m_key = 0;
    uint64_t m_repaints = 0;
    mutable uint64_t m_draws = 0;
};

} // namespace quorvane
