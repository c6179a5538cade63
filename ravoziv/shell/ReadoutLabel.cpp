// See ReadoutLabel.h.
#include "shell/ReadoutLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>
#include <QPainter>

#include <algorithm>

namespace quorvane {

namespace {

QString compactOf(const QString& whole, ReadoutLabel::Compact rule, int letters) {
    if (rule == ReadoutLabel::Compact::FirstLetters)
        return whole.size() <= letters + 1 ? whole : whole.left(letters) + QChar(0x2026);
    qsizetype start = 0, end = 0;
    while (end < whole.size() && !whole.at(end).isDigit())
        ++end;
    if (rule == ReadoutLabel::Compact::FirstNumberOnly && end < whole.size())
        start = end;
    while (end < whole.size() && whole.at(end).isDigit())
        ++end;
    if (start == 0 && end >= whole.size() - 1)
        return whole;
    return whole.mid(start, end - start) + QChar(0x2026);
}

} // namespace

ReadoutLabel::ReadoutLabel(const QString& text, QWidget* parent) : PaddedLabel(text, parent) {}

void ReadoutLabel::setCompact(Compact rule, int letters) {
    m_compact = rule;
    m_letters = std::max(1, letters);
    updateGeometry();
}

QString ReadoutLabel::compactText() const {
    return compactOf(text(), m_compact, m_letters);
}

QSize ReadoutLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    return {metrics.horizontalAdvance(compactText()) + margins.left() + margins.right(), sizeHint().height()};
}

QString ReadoutLabel::shownText() const {
    const QFontMetrics metrics(font());
    const int room = contentsRect().width();
    if (metrics.horizontalAdvance(text()) <= room)
        return text();
    // Too narrow for the words before the count: the count alone, never a word without it.
    if (m_compact == Compact::FirstNumberOnly) {
        if (metrics.horizontalAdvance(compactOf(text(), Compact::ThroughFirstNumber, m_letters)) > room)
            return compactText();
    }
    // Qt measures the ellipsis of a right-to-left text apart from its letters and may cut one
    // more than the compact form keeps; the compact form is the floor.
    const QString elided = metrics.elidedText(text(), Qt::ElideRight, std::max(room, metrics.horizontalAdvance(compactText())));
    return elided.size() < compactText().size() ? compactText() : elided;
}

bool ReadoutLabel::event(QEvent* event) {
    // A tool tip set by the owner wins; otherwise a cut readout offers its whole text.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && shownText() != text()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return PaddedLabel::event(event);
}

void ReadoutLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, shownText());
}

} // namespace quorvane
