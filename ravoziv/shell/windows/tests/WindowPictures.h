// Pictures of the windows under test: rendered off screen to an image, saved for a look when
// QUORVANE_TEST_PNG_DIR names a folder, and counted by colour.
#pragma once

#include <QDir>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdlib>

#include "KeptPictures.h"

namespace quorvane::windowtest {

inline QImage grab(QWidget& widget, const char* name) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    widget.render(&image);
    testkit::keepPicture(image, QString::fromLatin1(name) + QStringLiteral(".png"));
    return image;
}

// Pixels in the rectangle within `tolerance` of the colour on every channel.
inline int countNear(const QImage& image, const QRect& rect, const QColor& colour, int tolerance = 40) {
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

} // namespace quorvane::windowtest
