// See WholePixels.h.
#include "render/WholePixels.h"

#include <QTransform>

#include <cmath>

namespace quorvane {

// Two opposite corners are enough, since scaling and moving keep the sides parallel to the axes;
// the comparison is exact, without tolerance.
bool mapsToWholePixels(const QTransform& t, const QRectF& r) {
    if (t.type() > QTransform::TxScale)
        return false;
    const auto whole = [](qreal v) { return v == std::round(v); };
    const QPointF a = t.map(r.topLeft()), b = t.map(r.bottomRight());
    return whole(a.x()) && whole(a.y()) && whole(b.x()) && whole(b.y());
}

} // namespace quorvane
