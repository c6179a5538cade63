// The on-screen part of a widget inside a host; see ShownRect.h.
#include "core/ShownRect.h"

#include <QPoint>
#include <QWidget>

namespace quorvane {

QRect shownRectIn(const QWidget* widget, const QWidget* host) {
    if (!widget || !host || (widget != host && !host->isAncestorOf(widget)))
        return {};
    QRect shown(widget->mapTo(host, QPoint(0, 0)), widget->size());
    for (const QWidget* p = widget->parentWidget(); p && p != host; p = p->parentWidget())
        shown &= QRect(p->mapTo(host, QPoint(0, 0)), p->size());
    return shown & QRect(QPoint(0, 0), host->size());
}

} // namespace quorvane
