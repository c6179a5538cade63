// The two things every painted desk panel sets before a text: a copy of its font at a size and
// weight, and the colour that is fixed in the dark theme and the palette's in the light one.
#pragma once

#include <QColor>
#include <QFont>
#include <QRgb>

#include <algorithm>

#include "core/Theme.h"

namespace quorvane {

inline QFont deskFont(const QFont& base, double points, int weight) {
    QFont f(base);
    f.setPointSizeF(std::max(points, 1.0));
    f.setWeight(QFont::Weight(weight));
    return f;
}

inline QColor deskThemed(QRgb dark, const QColor& light) {
    return currentThemeRef() == Theme::Light ? light : QColor(dark);
}

} // namespace quorvane
