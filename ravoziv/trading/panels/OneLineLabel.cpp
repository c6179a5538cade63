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
    // Measured as the wrapped label it stands in for (its widths), painted on one line.
    setWordWrap(true);
}

void OneLineLabel::setElideMode(Qt::TextElideMode mode) {
    m_elideMode = mode;
    update();
}

QRect OneLineLabel::textRoom() const { return contentsRect().adjusted(margin(), margin(), -margin(), -margin()); }

bool OneLineLabel::fitsOnOneLine() const {
    // Measured as the label wraps it, so a text the label would break is never painted whole.
    const QFontMetrics metrics(font());
    const QRect room = textRoom();
    const int flags = int(alignment()) | Qt::TextWordWrap;
    return metrics.boundingRect(QRect(0, 0, std::max(0, room.width()), 2000), flags, text()).height() <=
           metrics.height();
}

QString OneLineLabel::shownText() const {
    if (fitsOnOneLine())
        return text();
    return QFontMetrics(font()).elidedText(text(), m_elideMode, std::max(0, textRoom().width()));
}

QSize OneLineLabel::sizeHint() const {
    // A wrapped label's least height is its text's one line.
    return {QLabel::sizeHint().width(), QLabel::minimumSizeHint().height()};
}

QSize OneLineLabel::minimumSizeHint() const { return QLabel::minimumSizeHint(); }

int OneLineLabel::heightForWidth(int) const { return QLabel::minimumSizeHint().height(); }

bool OneLineLabel::event(QEvent* event) {
    // A tool tip set by the owner wins; otherwise a cut line offers its whole text.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && !fitsOnOneLine()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

void OneLineLabel::paintEvent(QPaintEvent* event) {
    // A text that fits is painted by the label itself, as it always was.
    if (fitsOnOneLine()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    const bool rightToLeft = text().isRightToLeft();
    const int flags = QStyle::visualAlignment(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight, alignment()) |
                      Qt::TextSingleLine | (rightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    style()->drawItemText(&painter, textRoom(), flags, option.palette, isEnabled(), shownText(), foregroundRole());
}

} // namespace quorvane
