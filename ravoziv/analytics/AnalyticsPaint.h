// Small painting helpers the analytics windows share: rectangles given by inclusive edges as
// their Parts write them, a colour at an alpha, and whole dollars that never read "-0".
#pragma once

#include <QColor>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>

#include "core/numtext.h"

namespace quorvane::analyticspaint {

// The rectangle from x1 to x2 and y1 to y2, both edges included.
inline QRect edges(int x1, int x2, int y1, int y2) { return QRect(QPoint(x1, y1), QPoint(x2, y2)); }
// A band of `height` rows from y, columns x1 to x2 included.
inline QRect band(int x1, int x2, int y, int height) { return edges(x1, x2, y, y + height - 1); }

// The start of every dense paint here: smooth lines and text over the panel's fill.
inline void beginPaint(QPainter& p, const QRect& area, const QColor& fill) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(area, fill);
}

inline QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// Rounded to whole dollars without grouping; an amount that rounds to nothing reads 0.
inline QString wholeDollars(double v) {
    QString text = numtext::number(v, 'f', 0);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

} // namespace quorvane::analyticspaint
