// Painted rather than built from labels: the texts are translated and the colours taken from
// the current theme at every paint, so a language or theme switch needs no walk over it.
#include "ui/PendingPanelWidget.h"

#include <QPainter>

#include "core/Theme.h"
#include "core/Translation.h"

namespace quorvane {

PendingPanelWidget::PendingPanelWidget(const QString& title, const QString& heading, QWidget* parent)
    : QWidget(parent), m_title(title), m_heading(heading) {
    setObjectName(QStringLiteral("pendingPanel"));
    setAccessibleName(title);
}

QString PendingPanelWidget::unavailableLine() { return tr_("This panel is not available yet."); }

QSize PendingPanelWidget::sizeHint() const { return {420, 260}; }

void PendingPanelWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kBg);
    const QRect inner = rect().adjusted(16, 16, -16, -16);
    int y = inner.top() + height() / 4;

    if (!m_heading.isEmpty()) {
        QFont font = uiFont(9, QFont::DemiBold);
        quorvane::setTracking(font, QFont::AbsoluteSpacing, 1.2);
        p.setFont(font);
        p.setPen(kAccent);
        const QRect line(inner.left(), y, inner.width(), p.fontMetrics().height());
        p.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, tr_(m_heading));
        y = line.bottom() + 10;
    }

    QFont titleFont = uiFont(16, QFont::Bold);
    p.setFont(titleFont);
    p.setPen(kTextPrimary);
    const QRect titleLine(inner.left(), y, inner.width(), p.fontMetrics().height());
    p.drawText(titleLine, Qt::AlignHCenter | Qt::AlignVCenter, tr_(m_title));
    y = titleLine.bottom() + 12;

    p.setFont(uiFont(10));
    p.setPen(kTextMuted);
    const QRect noteLine(inner.left(), y, inner.width(), p.fontMetrics().height());
    p.drawText(noteLine, Qt::AlignHCenter | Qt::AlignVCenter, unavailableLine());
}

} // namespace quorvane
