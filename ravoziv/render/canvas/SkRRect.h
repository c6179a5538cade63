// A rectangle with elliptical corners; the clip and fill shape of cards, pills and buttons.
#pragma once

#include "render/canvas/SkRect.h"

class SkRRect {
public:
    enum Corner { kUpperLeft_Corner, kUpperRight_Corner, kLowerRight_Corner, kLowerLeft_Corner };

    SkRRect() = default;
    static SkRRect MakeRect(const SkRect& r) { return MakeRectXY(r, 0, 0); }
    static SkRRect MakeOval(const SkRect& r) { return MakeRectXY(r, r.width() * 0.5f, r.height() * 0.5f); }
    static SkRRect MakeRectXY(const SkRect& r, SkScalar rx, SkScalar ry) {
        SkRRect rr;
        rr.setRectXY(r, rx, ry);
        return rr;
    }

    void setRect(const SkRect& r) { setRectXY(r, 0, 0); }
    void setOval(const SkRect& r) { setRectXY(r, r.width() * 0.5f, r.height() * 0.5f); }
    // Radii are clamped to half the rectangle, as the corners must fit.
    void setRectXY(const SkRect& r, SkScalar rx, SkScalar ry) {
        m_rect = r.makeSorted();
        rx = std::clamp(rx, 0.0f, m_rect.width() * 0.5f);
        ry = std::clamp(ry, 0.0f, m_rect.height() * 0.5f);
        if (rx <= 0 || ry <= 0)
            rx = ry = 0;
        for (SkVector& v : m_radii)
            v = {rx, ry};
    }
    // Per-corner radii in the order upper-left, upper-right, lower-right, lower-left.
    void setRectRadii(const SkRect& r, const SkVector radii[4]) {
        m_rect = r.makeSorted();
        for (int i = 0; i < 4; ++i)
            m_radii[i] = {std::clamp(radii[i].fX, 0.0f, m_rect.width() * 0.5f),
                          std::clamp(radii[i].fY, 0.0f, m_rect.height() * 0.5f)};
    }

    const SkRect& rect() const { return m_rect; }
    const SkRect& getBounds() const { return m_rect; }
    SkVector radii(Corner c) const { return m_radii[c]; }
    bool isRect() const {
        for (const SkVector& v : m_radii)
            if (v.fX > 0 && v.fY > 0)
                return false;
        return true;
    }
    // All four corners share one radius pair (drawn as one rounded rectangle).
    bool isSimple() const {
        for (const SkVector& v : m_radii)
            if (!(v == m_radii[0]))
                return false;
        return true;
    }
    bool isEmpty() const { return m_rect.isEmpty(); }
    SkScalar width() const { return m_rect.width(); }
    SkScalar height() const { return m_rect.height(); }
    void inset(SkScalar dx, SkScalar dy) {
        m_rect.inset(dx, dy);
        for (SkVector& v : m_radii)
            v = {std::max(0.0f, v.fX - dx), std::max(0.0f, v.fY - dy)};
    }

private:
    SkRect m_rect;
    SkVector m_radii[4];
};
