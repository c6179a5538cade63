// Whether a painter's mapping puts a rectangle on whole device pixels: the one rule every cache
// that lays a kept image back (or clears and fills by whole rectangles) asks before it trusts the
// pixel grid, at any pixel ratio.
#pragma once

#include <QRectF>

class QTransform;

namespace quorvane {

// Whether `t` only scales and moves, and maps `r`'s corners onto whole device pixels. For the
// default unit square at the origin: whether every whole logical pixel lands on whole device
// pixels (a whole scale and a whole offset).
bool mapsToWholePixels(const QTransform& t, const QRectF& r = QRectF(0, 0, 1, 1));

} // namespace quorvane
