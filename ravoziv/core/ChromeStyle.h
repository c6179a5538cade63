// The application style: Fusion underneath, with the carets of spin and combo boxes painted
// in the terminal's own shape and colours.
#pragma once

#include <QProxyStyle>
#include <QtGlobal>

namespace quorvane {

class ChromeStyle : public QProxyStyle {
public:
    ChromeStyle();
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

    // Row panels drawn as Fusion draws them without its frame colours worked out first (see
    // drawPrimitive), for the checks that a table's cells take that way.
    qint64 plainRowPanels() const { return m_plainRowPanels; }

private:
    mutable qint64 m_plainRowPanels = 0;
};

} // namespace quorvane
