// The history sparkline a rates tile draws in its bottom strip. The strip is the lower half of
// the tile's value box, so a line across the whole tile would strike through the figure: it
// starts right of the value's text instead, and is left out when too little room remains.
#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

class QPainter;

namespace quorvane::rates {

// The tile's value is dense::statTile's (bold 12 pt from the tile's left + 8); the strip runs
// from y top to bottom and ends 8 pixels inside the tile's right edge. Nothing is drawn with
// fewer than two values. Returns the strip drawn in (empty when none).
QRect tileSparkline(QPainter& p, const QRect& tile, const QString& value, int top, int bottom,
                    const QList<double>& values, const QColor& colour);

} // namespace quorvane::rates
