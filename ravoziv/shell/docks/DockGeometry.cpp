// The cascade repeats every six panels so that a long session never walks windows off screen.
#include "shell/docks/DockGeometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace quorvane {

QRect floatCascadeRect(const QRect& screen, int index) {
    const int step = index < 0 ? 0 : index % 6;
    const int offset = step * 34 + 60;
    const int w = std::min(screen.width(), 1080);
    const int h = std::min(screen.height(), 720);
    // QRect's right() and bottom() are the inclusive edges.
    const int x = std::max(screen.left(), std::min(screen.left() + offset, screen.right() - w + 80));
    const int y = std::max(screen.top(), std::min(screen.top() + offset, screen.bottom() - h + 80));
    return {x, y, w - 80, h - 80};
}

QRect screenRect(int index) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (index >= 0 && index < screens.size())
        return screens.at(index)->availableGeometry();
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary->availableGeometry();
    return {};
}

QString panelSymTitle(const QString& base, const QString& symbol) {
    const QString trimmed = symbol.trimmed();
    if (trimmed.isEmpty())
        return base;
    return base + QStringLiteral(" \u00B7 ") + trimmed;
}

} // namespace quorvane
