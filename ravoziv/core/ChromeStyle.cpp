#include "ChromeStyle.h"

#include <QCommonStyle>
#include <QMetaObject>
#include <QStyleFactory>
#include <QStyleOption>

#include <cstring>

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
    case PE_PanelItemViewRow:
        // Fusion leaves a row panel to the common style's drawing, but works out its frame
        // colours for every primitive first (eight colour conversions, half the panel's cost),
        // and an item view draws the panel under every cell it paints: the common drawing is
        // called on Fusion itself, which draws the same pixels with the same palette and hints.
        if (QStyle* base = baseStyle(); base && std::strcmp(base->metaObject()->className(), "QFusionStyle") == 0) {
            ++m_plainRowPanels;
            static_cast<QCommonStyle*>(base)->QCommonStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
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
