// The globe's disc as a smooth-edged clip on the CPU raster without a layer: what is drawn
// inside the disc's bounding square goes straight onto the picture, and then the pixels off
// the disc take back the picture beneath and those on its edge a blend of the two by their
// coverage, which is what a layer masked by the disc and laid over that picture gives. Kept
// per view size, centre and radius, so a spin computes nothing again.
#pragma once

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

class QImage;

namespace quorvane::worldmap {

class GlobeDisc {
public:
    // The disc of radius `r` about (cx, cy) on a w x h view.
    void prepare(int w, int h, double cx, double cy, double r);
    // The view pixels the disc's bounding square covers; drawing is held inside it.
    QRect bounds() const { return m_bounds; }
    // Coverage of a view pixel by the disc, 0 ... 255.
    int coverage(int x, int y) const;
    // Over `bounds()`: the pixels of `image` off the disc become `under`'s, those on its edge a
    // blend by coverage, those wholly on it stay. View pixel (x, y) is pixel (x, y) + `imageAt`
    // of `image` and (x, y) + `underAt` of `under`; both 32-bit premultiplied, and the view
    // pixels that fall outside either image are left alone.
    void restoreOutside(QImage& image, QPoint imageAt, const QImage& under, QPoint underAt) const;

private:
    // One view row: the disc covers [solidFrom, solidTo) wholly and [edgeFrom, edgeTo) in part
    // or wholly; the part-covered pixels' coverage is kept in `m_edge` from `edgeAt` on, in two
    // runs, [edgeFrom, solidFrom) and [solidTo, edgeTo).
    struct Row {
        int edgeFrom = 0, solidFrom = 0, solidTo = 0, edgeTo = 0;
        size_t edgeAt = 0;
    };
    int m_w = -1, m_h = -1;
    double m_cx = 0, m_cy = 0, m_r = -1;
    QRect m_bounds;
    std::vector<Row> m_rows; // one per row of m_bounds
    std::vector<uint8_t> m_edge;
};

} // namespace quorvane::worldmap
