// A box by its pixel edges, both inclusive: how the dense panels write their cells. One home,
// so panel groups that share a unity batch name one function, not several of the same name.
#pragma once

#include <QPoint>
#include <QRect>

namespace quorvane::paint {

// The rectangle of the inclusive pixel ranges x1..x2, y1..y2.
inline QRect span(int x1, int y1, int x2, int y2) { return QRect(QPoint(x1, y1), QPoint(x2, y2)); }

} // namespace quorvane::paint
