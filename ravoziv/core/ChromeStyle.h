// The application style: Fusion underneath, with the carets of spin and combo boxes painted
// in the terminal's own shape and colours.
#pragma once

#include <QProxyStyle>

namespace quorvane {

class ChromeStyle : public QProxyStyle {
public:
    ChromeStyle();
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

} // namespace quorvane
