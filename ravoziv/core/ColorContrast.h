// How far two colours stand apart for reading: the relative luminance of sRGB colours and the
// contrast ratio of two of them, as the accessibility guidelines measure text on its ground
// (1 for the same colour, 21 for black on white; 4.5 reads as body text, 3 as large or bold).
#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

namespace quorvane {

inline double relativeLuminance(const QColor& c) {
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

inline double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace quorvane
