// See PaddedLabel.h.
#include "shell/PaddedLabel.h"

#include <QEvent>

namespace quorvane {

PaddedLabel::PaddedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void PaddedLabel::setPadding(int left, int right) {
    m_padding = QMargins(left, 0, right, 0);
    setContentsMargins(m_padding);
}

void PaddedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::StyleChange && contentsMargins() != m_padding)
        setContentsMargins(m_padding);
}

} // namespace quorvane
