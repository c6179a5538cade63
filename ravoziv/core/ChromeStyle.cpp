#include "ChromeStyle.h"

#include <QStyleFactory>
#include <QStyleOption>

#include "core/Theme.h"

namespace quorvane {

ChromeStyle::ChromeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void ChromeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    int direction = 0;
    switch (element) {
    case PE_IndicatorArrowDown:
    case PE_IndicatorSpinDown:
        direction = 1;
        break;
    case PE_IndicatorArrowUp:
    case PE_IndicatorSpinUp:
        direction = -1;
        break;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    if (!option)
        return;
    // Fixed colours: the caret reads the same on both themes' input grounds.
    QRgb colour = 0xffa0a5aa;
    if (!(option->state & State_Enabled))
        colour = 0xff4a4a52;
    else if (option->state & State_Sunken)
        colour = 0xffff6b35;
    else if (option->state & State_MouseOver)
        colour = 0xfff0f0f0;
    paintCaret(painter, option->rect, direction, colour);
}

} // namespace quorvane
