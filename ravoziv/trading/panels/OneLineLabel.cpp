// See OneLineLabel.h.
#include "trading/panels/OneLineLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

#include <algorithm>

namespace quorvane {

OneLineLabel::OneLineLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString OneLineLabel::shownText() const {
    const QFontMetrics metrics(font());
    const int room = contentsRect().width() - 2 * margin();
    if (metrics.horizontalAdvance(text()) <= room)
        return text();
    return metrics.elidedText(text(), Qt::ElideMiddle, std::max(0, room));
}

QSize OneLineLabel::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    const int least = QFontMetrics(font()).horizontalAdvance(QString(3, QChar(0x2026)));
    return {least + m.left() + m.right() + 2 * margin(), sizeHint().height()};
}

bool OneLineLabel::event(QEvent* event) {
    // A tool tip set by the owner wins; otherwise a cut line offers its whole text.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && shownText() != text()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

void OneLineLabel::paintEvent(QPaintEvent* event) {
    const QString shown = shownText();
    // A text that fits is painted by the label itself, as it always was.
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int align = QStyle::visualAlignment(text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight,
                                              alignment()) |
                      Qt::TextSingleLine |
                      (text().isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    style()->drawItemText(&painter, room, align, option.palette, isEnabled(), shown, foregroundRole());
}

} // namespace quorvane
