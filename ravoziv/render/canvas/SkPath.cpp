/*
 * Appends shapes to the wrapped QPainterPath and measures the result. The shape methods turn
 * edge-based rectangles into Qt's position-and-size form, add to what the path already holds and
 * return the path itself so calls chain. Arcs go through Qt's arc calls with both angles negated,
 * while rounded rectangles with unequal corners are traced by hand.
 */
#include "render/canvas/SkPath.h"

SkPath& SkPath::addRect(const SkRect& r, SkPathDirection) {
    m_path.addRect(QRectF(r.fLeft, r.fTop, r.width(), r.height()));
    return *this;
}

SkPath& SkPath::addOval(const SkRect& r, SkPathDirection) {
    m_path.addEllipse(QRectF(r.fLeft, r.fTop, r.width(), r.height()));
    return *this;
}

SkPath& SkPath::addCircle(SkScalar cx, SkScalar cy, SkScalar radius, SkPathDirection) {
    // A zero, negative or NaN radius adds nothing, yet the chain goes on.
    if (radius > 0)
        m_path.addEllipse(QPointF(cx, cy), radius, radius);
    return *this;
}

SkPath& SkPath::addRRect(const SkRRect& rr, SkPathDirection) {
    const SkRect& r = rr.rect();
    // With equal corners any one of them gives the radii, and Qt takes them as absolute lengths
    // here, not percentages.
    if (rr.isSimple()) {
        const SkVector v = rr.radii(SkRRect::kUpperLeft_Corner);
        m_path.addRoundedRect(QRectF(r.fLeft, r.fTop, r.width(), r.height()), v.fX, v.fY);
        return *this;
    }
    // Corner by corner, clockwise from the upper-left, each as a quarter ellipse.
    const SkVector ul = rr.radii(SkRRect::kUpperLeft_Corner), ur = rr.radii(SkRRect::kUpperRight_Corner),
                   lr = rr.radii(SkRRect::kLowerRight_Corner), ll = rr.radii(SkRRect::kLowerLeft_Corner);
    // Starts just past the upper-left corner; each line then stops where the next corner's arc
    // begins. The arc's box is two radii wide and high, so a quarter turn fills the corner. For a
    // rectangle 0,0 to 100,50 with an upper-right radius of 10 by 5, the line ends at (90, 0), the
    // box is 80,0 sized 20 by 10, and the arc runs from 90 degrees to 0, ending at (100, 5).
    m_path.moveTo(r.fLeft + ul.fX, r.fTop);
    m_path.lineTo(r.fRight - ur.fX, r.fTop);
    if (ur.fX > 0 && ur.fY > 0)
        m_path.arcTo(QRectF(r.fRight - 2 * ur.fX, r.fTop, 2 * ur.fX, 2 * ur.fY), 90, -90);
    m_path.lineTo(r.fRight, r.fBottom - lr.fY);
    if (lr.fX > 0 && lr.fY > 0)
        m_path.arcTo(QRectF(r.fRight - 2 * lr.fX, r.fBottom - 2 * lr.fY, 2 * lr.fX, 2 * lr.fY), 0, -90);
    m_path.lineTo(r.fLeft + ll.fX, r.fBottom);
    if (ll.fX > 0 && ll.fY > 0)
        m_path.arcTo(QRectF(r.fLeft, r.fBottom - 2 * ll.fY, 2 * ll.fX, 2 * ll.fY), 270, -90);
    m_path.lineTo(r.fLeft, r.fTop + ul.fY);
    if (ul.fX > 0 && ul.fY > 0)
        m_path.arcTo(QRectF(r.fLeft, r.fTop, 2 * ul.fX, 2 * ul.fY), 180, -90);
    m_path.closeSubpath();
    return *this;
}

// Qt measures angles counter-clockwise with y up; the drawing code's are clockwise with y
// down, so the signs flip.
SkPath& SkPath::addArc(const SkRect& oval, SkScalar startAngle, SkScalar sweepAngle) {
    const QRectF r(oval.fLeft, oval.fTop, oval.width(), oval.height());
    // Moves to the arc's start first, so no line joins it to the earlier contour. Start 0 and
    // sweep 90 run from the right of the oval to its bottom.
    m_path.arcMoveTo(r, -startAngle);
    m_path.arcTo(r, -startAngle, -sweepAngle);
    return *this;
}

SkPath& SkPath::arcTo(const SkRect& oval, SkScalar startAngle, SkScalar sweepAngle, bool forceMoveTo) {
    const QRectF r(oval.fLeft, oval.fTop, oval.width(), oval.height());
    // On an empty path Qt's arcTo would first draw a line from the origin to the start of the arc.
    if (forceMoveTo || m_path.isEmpty())
        m_path.arcMoveTo(r, -startAngle);
    m_path.arcTo(r, -startAngle, -sweepAngle);
    return *this;
}

SkPath& SkPath::addPath(const SkPath& other, SkScalar dx, SkScalar dy) {
    if (dx == 0 && dy == 0)
        m_path.addPath(other.m_path);
    else
        m_path.addPath(other.m_path.translated(dx, dy));
    return *this;
}

SkPath& SkPath::addPoly(const SkPoint pts[], int count, bool closeIt) {
    // Guards the read of pts[0]; a single point leaves only a move.
    if (count <= 0)
        return *this;
    m_path.moveTo(pts[0].fX, pts[0].fY);
    for (int i = 1; i < count; ++i)
        m_path.lineTo(pts[i].fX, pts[i].fY);
    if (closeIt)
        m_path.closeSubpath();
    return *this;
}

SkRect SkPath::getBounds() const {
    // The box encloses the curves' control points, so it may be larger than the visible outline,
    // but needs no curve extremes to be solved.
    const QRectF b = m_path.controlPointRect();
    return SkRect::MakeXYWH(SkScalar(b.x()), SkScalar(b.y()), SkScalar(b.width()), SkScalar(b.height()));
}
