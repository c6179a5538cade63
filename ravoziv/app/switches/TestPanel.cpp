// An out-of-range value paints nothing, so a check reads the transparent cache, not a clamped red.
#include "app/switches/TestPanel.h"

#include <QPainter>

namespace quorvane {

QColor TestPanel::colourFor(int value) { return value >= 0 && value <= 255 ? QColor(value, 0, 0) : QColor(); }

void TestPanel::paintContent(QPainter& painter, const QRect& rect) {
    const QColor colour = colourFor(value);
    if (colour.isValid())
        painter.fillRect(rect, colour);
}

} // namespace quorvane
