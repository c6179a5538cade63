// The spotlight overlay; see SpotlightOverlay.h.
#include "tools/SpotlightOverlay.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace quorvane {

// Starts hidden with an idle timer; spotlight() is what shows it. The timer is a child of the
// overlay and is deleted with it.
SpotlightOverlay::SpotlightOverlay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    m_dismissTimer = new QTimer(this);
    m_dismissTimer->setSingleShot(true);
    connect(m_dismissTimer, &QTimer::timeout, this, &SpotlightOverlay::dismiss);
    hide();
}

void SpotlightOverlay::fitParent() {
    // Placed at 0,0 of the parent, so a hole given in parent coordinates can be painted without
    // conversion.
    if (QWidget* p = parentWidget())
        setGeometry(0, 0, p->width(), p->height());
}

void SpotlightOverlay::spotlight(const QRect& hole, int durationMs) {
    m_hole = hole;
    fitParent();
    raise();
    show();
    update();
    // Starting a running timer begins its interval again.
    m_dismissTimer->start(durationMs > 0 ? durationMs : kDefaultMs);
}

void SpotlightOverlay::dismiss() {
    m_dismissTimer->stop();
    hide();
}

void SpotlightOverlay::resizeEvent(QResizeEvent* event) {
    // fitParent() resizes and so leads back here; the size comparison below ends that loop.
    QWidget::resizeEvent(event);
    // Keeps covering the window while the window is resized.
    if (QWidget* p = parentWidget(); p && size() != p->size())
        fitParent();
}

void SpotlightOverlay::paintEvent(QPaintEvent*) {
    // A default QRect is invalid, so nothing is painted before the first hole is set.
    if (!m_hole.isValid())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Three pixels of margin on each side: a 100 x 40 hole becomes 106 x 46.
    const QRectF grown(m_hole.left() - 3, m_hole.top() - 3, m_hole.width() + 6, m_hole.height() + 6);
    QPainterPath ring;
    ring.addRoundedRect(grown, 8, 8, Qt::AbsoluteSize);
    QPainterPath dim;
    dim.addRect(QRectF(0, 0, width(), height()));
    // Subtracting the ring path leaves the hole's pixels untouched, so the widgets below show
    // through undimmed.
    p.fillPath(dim.subtracted(ring), QColor(8, 4, 14, 165));
    p.setPen(QPen(QColor(224, 71, 158), 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(ring);
}

} // namespace quorvane
