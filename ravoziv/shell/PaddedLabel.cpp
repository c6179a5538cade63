// See PaddedLabel.h.
#include "shell/PaddedLabel.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>

namespace quorvane {

PaddedLabel::PaddedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void PaddedLabel::setPadding(int left, int right) {
    m_padding = QMargins(left, 0, right, 0);
    setContentsMargins(m_padding);
}

void PaddedLabel::paintGroundOf(QWidget* ground) {
    m_ground = ground;
    setAttribute(Qt::WA_OpaquePaintEvent, ground != nullptr);
}

void PaddedLabel::paintEvent(QPaintEvent* event) {
    if (m_ground) {
        // The colour the ground's own panel is filled with, which follows the theme's sheet.
        QPainter p(this);
        p.fillRect(rect(), m_ground->palette().color(m_ground->backgroundRole()));
    }
    QLabel::paintEvent(event);
}

void PaddedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::StyleChange && contentsMargins() != m_padding)
        setContentsMargins(m_padding);
    // A sheet polishing the label sets whether it paints opaquely from its own rules (a
    // transparent background: not): a label laying its ground keeps saying so.
    if (event->type() == QEvent::StyleChange && m_ground && !testAttribute(Qt::WA_OpaquePaintEvent))
        setAttribute(Qt::WA_OpaquePaintEvent);
}

} // namespace quorvane
