// A path of lines, curves and closed shapes, held as a QPainterPath so drawing it costs no
// conversion.
#pragma once

#include <QPainterPath>

#include "render/canvas/SkRRect.h"

// Decides which overlapping areas count as inside: even-odd leaves a hole where two contours
// overlap, while winding fills it if both run the same way.
enum class SkPathFillType { kWinding, kEvenOdd };
enum class SkPathDirection { kCW, kCCW };

// A value type: copies share Qt's data until one of them changes, so passing a path by value is
// cheap.
class SkPath {
public:
    SkPath() = default;

    SkPath& moveTo(SkScalar x, SkScalar y) {
        m_path.moveTo(x, y);
        return *this;
    }
    SkPath& moveTo(SkPoint p) { return moveTo(p.fX, p.fY); }
    SkPath& lineTo(SkScalar x, SkScalar y) {
        m_path.lineTo(x, y);
        return *this;
    }
    SkPath& lineTo(SkPoint p) { return lineTo(p.fX, p.fY); }
    SkPath& quadTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2) {
        m_path.quadTo(x1, y1, x2, y2);
        return *this;
    }
    SkPath& cubicTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2, SkScalar x3, SkScalar y3) {
        m_path.cubicTo(x1, y1, x2, y2, x3, y3);
        return *this;
    }
    SkPath& close() {
        m_path.closeSubpath();
        return *this;
    }
    SkPath& addRect(const SkRect& r, SkPathDirection = SkPathDirection::kCW);
    SkPath& addOval(const SkRect& r, SkPathDirection = SkPathDirection::kCW);
    SkPath& addCircle(SkScalar cx, SkScalar cy, SkScalar radius, SkPathDirection = SkPathDirection::kCW);
    SkPath& addRRect(const SkRRect& rr, SkPathDirection = SkPathDirection::kCW);
    // An arc of the oval bounded by `oval`, angles in degrees clockwise from the x axis.
    SkPath& addArc(const SkRect& oval, SkScalar startAngle, SkScalar sweepAngle);
    // With forceMoveTo the arc starts a new contour; without it, a line joins the current point to
    // the arc's start, unless the path is empty.
    SkPath& arcTo(const SkRect& oval, SkScalar startAngle, SkScalar sweepAngle, bool forceMoveTo);
    SkPath& addPath(const SkPath& other, SkScalar dx = 0, SkScalar dy = 0);
    SkPath& addPoly(const SkPoint pts[], int count, bool close);

    void reset() { m_path.clear(); }
    void rewind() { m_path.clear(); }
    // Qt also calls a path empty when its only element is a move.
    bool isEmpty() const { return m_path.isEmpty(); }
    // Counts Qt elements, not calls: a curve takes three, and quadratics are stored as cubics, so
    // one move and one quadTo give 4.
    int countPoints() const { return m_path.elementCount(); }
    SkRect getBounds() const;
    void offset(SkScalar dx, SkScalar dy) { m_path.translate(dx, dy); }
    // The answer depends on the fill type as well as the outline.
    bool contains(SkScalar x, SkScalar y) const { return m_path.contains(QPointF(x, y)); }

    void setFillType(SkPathFillType type) {
        m_path.setFillRule(type == SkPathFillType::kEvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    }
    // A new path reports kEvenOdd until setFillType is called, because that is QPainterPath's
    // default rule.
    SkPathFillType getFillType() const {
        return m_path.fillRule() == Qt::OddEvenFill ? SkPathFillType::kEvenOdd : SkPathFillType::kWinding;
    }

    // The chain ends in a reference to the temporary, which is copied into the result before the
    // temporary dies.
    static SkPath Rect(const SkRect& r) { return SkPath().addRect(r); }
    static SkPath Oval(const SkRect& r) { return SkPath().addOval(r); }
    static SkPath Circle(SkScalar cx, SkScalar cy, SkScalar radius) { return SkPath().addCircle(cx, cy, radius); }
    static SkPath RRect(const SkRRect& rr) { return SkPath().addRRect(rr); }
    static SkPath Line(SkPoint a, SkPoint b) { return SkPath().moveTo(a).lineTo(b); }
    static SkPath Polygon(const SkPoint pts[], int count, bool close) { return SkPath().addPoly(pts, count, close); }

    // The reference lasts only as long as this path and shows later edits to it.
    const QPainterPath& qpath() const { return m_path; }

private:
    QPainterPath m_path;
};
