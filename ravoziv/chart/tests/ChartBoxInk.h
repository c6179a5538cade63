// What a box drawn over a chart shows, read from the frame's pixels: its own fill against what
// lies behind it, its lines of text, and where two frames differ by more than text edges do.
#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>

#include <cstdlib>

namespace quorvane::charttest {

inline int channelDistance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// What a box drawn over a chart shows inside its edge: the share of its pixels in its own fill,
// and the number of text lines (runs of pixel rows holding ink that stands out from the fill).
struct BoxInk {
    double fillShare = 0;
    int textLines = 0;
};

// Pixels that differ by more than text edges do between a layer drawn straight onto the frame and
// the same layer drawn into its cached image and copied over (up to about 100 of the 765).
inline int differingClearly(const QImage& a, const QImage& b, QRect area) {
    int n = 0;
    area = area.intersected(a.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += channelDistance(a.pixel(x, y), b.pixel(x, y)) > 100;
    return n;
}

inline BoxInk inkInside(const QImage& img, const QRectF& box, QRgb fill) {
    const QRect inside = box.toAlignedRect().adjusted(3, 3, -3, -3).intersected(img.rect());
    BoxInk ink;
    if (inside.isEmpty())
        return ink;
    int filled = 0;
    bool inLine = false;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        int marks = 0;
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const int d = channelDistance(img.pixel(x, y), fill);
            filled += d <= 24;
            marks += d > 120;
        }
        const bool line = marks >= 2;
        ink.textLines += line && !inLine;
        inLine = line;
    }
    ink.fillShare = double(filled) / double(inside.width() * inside.height());
    return ink;
}

} // namespace quorvane::charttest
