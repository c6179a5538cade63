// A 2D affine transform (the canvas's current matrix), held as a QTransform.
#pragma once

#include <QTransform>

#include "render/canvas/SkRect.h"

// QTransform multiplies row vectors, so in a product a * b it is a that acts first, the reverse of
// the notation used in the comments below. That order is settled in preConcat and postConcat
// alone; the other pre and post methods go through them.
class SkMatrix {
public:
    SkMatrix() = default;
    explicit SkMatrix(const QTransform& t) : m_t(t) {}

    static SkMatrix I() { return {}; }
    static SkMatrix Translate(SkScalar dx, SkScalar dy) { return SkMatrix(QTransform::fromTranslate(dx, dy)); }
    static SkMatrix Scale(SkScalar sx, SkScalar sy) { return SkMatrix(QTransform::fromScale(sx, sy)); }
    static SkMatrix RotateDeg(SkScalar degrees) { return SkMatrix(QTransform().rotate(degrees)); }

    SkMatrix& setIdentity() {
        m_t.reset();
        return *this;
    }
    SkMatrix& setTranslate(SkScalar dx, SkScalar dy) { return *this = Translate(dx, dy); }
    SkMatrix& setScale(SkScalar sx, SkScalar sy) { return *this = Scale(sx, sy); }
    // Applies `other` before this matrix (this = this * other).
    SkMatrix& preConcat(const SkMatrix& other) {
        // With a scale of 2, preTranslate(10, 0) sends x = 1 to (1 + 10) * 2 = 22.
        m_t = other.m_t * m_t;
        return *this;
    }
    // Applies `other` after this matrix (this = other * this).
    SkMatrix& postConcat(const SkMatrix& other) {
        // With a scale of 2, postTranslate(10, 0) sends x = 1 to 1 * 2 + 10 = 12.
        m_t = m_t * other.m_t;
        return *this;
    }
    SkMatrix& preTranslate(SkScalar dx, SkScalar dy) { return preConcat(Translate(dx, dy)); }
    SkMatrix& postTranslate(SkScalar dx, SkScalar dy) { return postConcat(Translate(dx, dy)); }
    SkMatrix& preScale(SkScalar sx, SkScalar sy) { return preConcat(Scale(sx, sy)); }
    SkMatrix& postScale(SkScalar sx, SkScalar sy) { return postConcat(Scale(sx, sy)); }

    bool isIdentity() const { return m_t.isIdentity(); }
    SkScalar getTranslateX() const { return SkScalar(m_t.dx()); }
    SkScalar getTranslateY() const { return SkScalar(m_t.dy()); }
    // This is the raw matrix element, not the length of the mapped axis: a 90 degree rotation
    // reports 0.
    SkScalar getScaleX() const { return SkScalar(m_t.m11()); }
    SkScalar getScaleY() const { return SkScalar(m_t.m22()); }
    bool invert(SkMatrix* inverse) const {
        bool ok = false;
        // Qt hands back an identity for a singular matrix, so `ok` decides; on failure *inverse is
        // left as it was. Null merely tests invertibility, and passing this matrix itself works
        // because the result is computed first.
        const QTransform inv = m_t.inverted(&ok);
        if (ok && inverse)
            inverse->m_t = inv;
        return ok;
    }
    SkPoint mapXY(SkScalar x, SkScalar y) const {
        const QPointF p = m_t.map(QPointF(x, y));
        return {SkScalar(p.x()), SkScalar(p.y())};
    }
    SkRect mapRect(const SkRect& r) const {
        // Gives the upright box around the mapped corners, so rotation enlarges it: a 10 by 10
        // square turned 45 degrees becomes about 14.1 wide. Mapping back through the inverse then
        // does not return the original.
        const QRectF m = m_t.mapRect(QRectF(r.fLeft, r.fTop, r.width(), r.height()));
        return SkRect::MakeXYWH(SkScalar(m.x()), SkScalar(m.y()), SkScalar(m.width()), SkScalar(m.height()));
    }

    const QTransform& qtransform() const { return m_t; }
    friend bool operator==(const SkMatrix& a, const SkMatrix& b) { return a.m_t == b.m_t; }

private:
    QTransform m_t;
};
