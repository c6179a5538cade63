// Pixel reading for the chart's layer tests: an ink laid over a pixel as the chart blends it, a
// colour within a rounding of another, and how many pixels of an area two pictures differ in.
#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

#include <cstdint>
#include <cstdlib>

namespace quorvane::studytest {

// `ink` (0xRRGGBB) at `alpha` laid over `under`.
inline QRgb inkOver(uint32_t ink, int alpha, QRgb under) {
    const auto mix = [alpha](int a, int b) { return (a * alpha + b * (255 - alpha) + 127) / 255; };
    return qRgb(mix(int((ink >> 16) & 0xff), qRed(under)), mix(int((ink >> 8) & 0xff), qGreen(under)),
                mix(int(ink & 0xff), qBlue(under)));
}

inline bool nearColour(QRgb a, QRgb b, int tolerance = 3) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

inline int pixelsChanged(const QImage& a, const QImage& b, QRect area) {
    int n = 0;
    area &= a.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

} // namespace quorvane::studytest
