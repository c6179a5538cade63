// The tiles' sparklines; see RatesTiles.h.
#include "panels/rates/RatesTiles.h"

#include <QFontMetrics>
#include <QPainter>

#include <limits>

#include "panels/rates/RatesFormats.h"
#include "render/dense.h"

namespace quorvane::rates {

// Measures the value's text in the tile's bold 12 pt and has the sparkline drawn in the room to
// its right.
QRect tileSparkline(QPainter& p, const QRect& tile, const QString& value, int top, int bottom,
                    const QList<double>& values, const QColor& colour) {
    if (values.size() < 2)
        return {};
    QFont valueFont = p.font();
    valueFont.setWeight(QFont::Bold);
    valueFont.setPointSizeF(12);
    const int left = tile.left() + 8 + QFontMetrics(valueFont).horizontalAdvance(value) + 12;
    const int right = tile.right() - 8;
    // In a tile from x 0 to 199 with a value 150 pixels wide, left is 170 and right 191: 21
    // pixels, so no line.
    if (right - left < 24)
        return {};
    const QRect strip = span(left, top, right, bottom);
    dense::sparkline(p, QRectF(strip), values, colour, std::numeric_limits<double>::quiet_NaN(), false, QColor());
    return strip;
}

} // namespace quorvane::rates
