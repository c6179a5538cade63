// How two pictures of one size differ, pixel for pixel: the count a test compares with zero (a
// frame kept or laid against the same frame drawn whole) and the box that holds the differences.
#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

namespace quorvane::testkit {

struct Difference {
    int pixels = 0; // -1 where the sizes differ: no picture of another size is the same
    QRect where;
};

inline Difference differ(const QImage& a, const QImage& b) {
    Difference d;
    if (a.size() != b.size()) {
        d.pixels = -1;
        return d;
    }
    // A row is read as 32-bit pixels: a picture of another depth is compared in that form.
    if (a.depth() != 32 || b.depth() != 32)
        return differ(a.convertToFormat(QImage::Format_ARGB32), b.convertToFormat(QImage::Format_ARGB32));
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (ra[x] != rb[x]) {
                ++d.pixels;
                d.where |= QRect(x, y, 1, 1);
            }
    }
    return d;
}

} // namespace quorvane::testkit
