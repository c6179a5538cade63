/*
 * Draws forty numbered text rows whose pen colour and wording depend on the panel's value.
 */
#include "app/switches/SoakPanel.h"

#include <QPainter>

namespace quorvane {

QColor SoakPanel::rowColour(int row, int value) {
    // Adding 255 keeps negative values valid: row 0 with value -10 gives 245.
    const int red = ((7 * row + value) % 255 + 255) % 255;
    return QColor(red, 80, 160);
}

void SoakPanel::paintContent(QPainter& painter, const QRect& rect) {
    painter.fillRect(rect, QColor(10, 10, 12));
    for (int i = 0; i < 40; ++i) {
        painter.setPen(rowColour(i, value));
        painter.drawText(8, 10 * i + 14, QStringLiteral("row %1 v %2").arg(i).arg(value));
    }
}

} // namespace quorvane
