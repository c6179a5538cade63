// The status bar that leaves its lamps in place; see StatusMessageBar.h.
#include "shell/StatusMessageBar.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

#include "shell/ShownText.h"

namespace quorvane {

StatusMessageBar::StatusMessageBar(QWidget* parent) : QStatusBar(parent) {}

void StatusMessageBar::paintEvent(QPaintEvent*) {
    // The panel as Qt paints it (the style sheet's background and border); the items have no
    // frames in this terminal's sheet, and the message text is the label's to paint.
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &opt, &p, this);
}

StatusMessageLabel::StatusMessageLabel(QStatusBar* bar, QWidget* parent) : QWidget(parent), m_bar(bar) {
    setObjectName(QStringLiteral("statusMessage"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    connect(bar, &QStatusBar::messageChanged, this, &StatusMessageLabel::setMessage);
}

void StatusMessageLabel::setMessage(const QString& text) {
    m_message = text;
    setToolTip(shellShownText(text));
    updateGeometry();
    update();
}

QString StatusMessageLabel::shownText() const {
    const int room = std::max(0, width() - 8);
    return fontMetrics().elidedText(shellShownText(m_message), Qt::ElideRight, room);
}

QSize StatusMessageLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(shellShownText(m_message)) + 8, fontMetrics().height()};
}

void StatusMessageLabel::paintEvent(QPaintEvent*) {
    if (m_message.isEmpty())
        return;
    QPainter p(this);
    // The bar's own text colour (its style sheet sets it on the bar, not on its children).
    p.setPen((m_bar ? m_bar->palette() : palette()).color(QPalette::WindowText));
    p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

} // namespace quorvane
