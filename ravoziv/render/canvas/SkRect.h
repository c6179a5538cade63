// Points, sizes and rectangles in float (drawing) and integer (device) coordinates.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "render/canvas/SkColor.h"

// Serves as a position and, under the name SkVector, as an offset or a pair of corner radii.
// Equality is exact, with no tolerance for rounding.
struct SkPoint {
    SkScalar fX = 0;
    SkScalar fY = 0;
    static constexpr SkPoint Make(SkScalar x, SkScalar y) { return {x, y}; }
    constexpr SkScalar x() const { return fX; }
    constexpr SkScalar y() const { return fY; }
    friend constexpr bool operator==(const SkPoint&, const SkPoint&) = default;
};
using SkVector = SkPoint;

// Size in whole pixels; a zero or negative side makes it empty.
struct SkISize {
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    static constexpr SkISize Make(int32_t w, int32_t h) { return {w, h}; }
    constexpr int32_t width() const { return fWidth; }
    constexpr int32_t height() const { return fHeight; }
    constexpr bool isEmpty() const { return fWidth <= 0 || fHeight <= 0; }
    friend constexpr bool operator==(const SkISize&, const SkISize&) = default;
};

// Stores edges, not a size, with right and bottom just outside the area.
struct SkIRect {
    int32_t fLeft = 0, fTop = 0, fRight = 0, fBottom = 0;
    static constexpr SkIRect MakeWH(int32_t w, int32_t h) { return {0, 0, w, h}; }
    // Position 10,20 with size 30,40 is stored as edges 10, 20, 40, 60. The sums must fit in
    // int32_t.
    static constexpr SkIRect MakeXYWH(int32_t x, int32_t y, int32_t w, int32_t h) { return {x, y, x + w, y + h}; }
    static constexpr SkIRect MakeLTRB(int32_t l, int32_t t, int32_t r, int32_t b) { return {l, t, r, b}; }
    constexpr int32_t width() const { return fRight - fLeft; }
    constexpr int32_t height() const { return fBottom - fTop; }
    constexpr bool isEmpty() const { return fRight <= fLeft || fBottom <= fTop; }
    friend constexpr bool operator==(const SkIRect&, const SkIRect&) = default;
};

// Holds edges as given, without sorting them, so width and height can be negative until makeSorted
// is applied.
struct SkRect {
    SkScalar fLeft = 0, fTop = 0, fRight = 0, fBottom = 0;

    static constexpr SkRect MakeEmpty() { return {}; }
    static constexpr SkRect MakeWH(SkScalar w, SkScalar h) { return {0, 0, w, h}; }
    static constexpr SkRect MakeXYWH(SkScalar x, SkScalar y, SkScalar w, SkScalar h) { return {x, y, x + w, y + h}; }
    static constexpr SkRect MakeLTRB(SkScalar l, SkScalar t, SkScalar r, SkScalar b) { return {l, t, r, b}; }
    // Float holds every whole number only up to 16777216, so larger device coordinates may be
    // rounded.
    static constexpr SkRect Make(const SkIRect& r) {
        return {SkScalar(r.fLeft), SkScalar(r.fTop), SkScalar(r.fRight), SkScalar(r.fBottom)};
    }

    constexpr SkScalar x() const { return fLeft; }
    constexpr SkScalar y() const { return fTop; }
    constexpr SkScalar left() const { return fLeft; }
    constexpr SkScalar top() const { return fTop; }
    constexpr SkScalar right() const { return fRight; }
    constexpr SkScalar bottom() const { return fBottom; }
    constexpr SkScalar width() const { return fRight - fLeft; }
    constexpr SkScalar height() const { return fBottom - fTop; }
    constexpr SkScalar centerX() const { return (fLeft + fRight) * 0.5f; }
    constexpr SkScalar centerY() const { return (fTop + fBottom) * 0.5f; }
    // Negating the whole test makes a rectangle with a NaN edge empty, along with inverted and
    // zero-sized ones.
    constexpr bool isEmpty() const { return !(fLeft < fRight && fTop < fBottom); }
    // Left and top belong to the rectangle, right and bottom do not: from 0 to 10, x = 0 is inside
    // and x = 10 is outside. Neighbours that share an edge therefore never both claim a point on
    // it.
    constexpr bool contains(SkScalar x, SkScalar y) const {
        return x >= fLeft && x < fRight && y >= fTop && y < fBottom;
    }

    void setLTRB(SkScalar l, SkScalar t, SkScalar r, SkScalar b) { *this = {l, t, r, b}; }
    void setXYWH(SkScalar x, SkScalar y, SkScalar w, SkScalar h) { *this = {x, y, x + w, y + h}; }
    void setWH(SkScalar w, SkScalar h) { *this = {0, 0, w, h}; }
    void setEmpty() { *this = {}; }
    void offset(SkScalar dx, SkScalar dy) {
        fLeft += dx;
        fRight += dx;
        fTop += dy;
        fBottom += dy;
    }
    // Nothing is clamped: insetting a width of 10 by 6 leaves left at 6 and right at 4, which is
    // empty with width -2. Negative amounts grow the rectangle, which is how outset works.
    void inset(SkScalar dx, SkScalar dy) {
        fLeft += dx;
        fRight -= dx;
        fTop += dy;
        fBottom -= dy;
    }
    void outset(SkScalar dx, SkScalar dy) { inset(-dx, -dy); }
    SkRect makeOffset(SkScalar dx, SkScalar dy) const {
        SkRect r = *this;
        r.offset(dx, dy);
        return r;
    }
    SkRect makeInset(SkScalar dx, SkScalar dy) const {
        SkRect r = *this;
        r.inset(dx, dy);
        return r;
    }
    SkRect makeOutset(SkScalar dx, SkScalar dy) const { return makeInset(-dx, -dy); }
    // Gives non-negative sides for finite edges. SkRRect depends on this, because it clamps radii
    // between zero and half a side, and std::clamp needs its bounds in order.
    SkRect makeSorted() const {
        return {std::min(fLeft, fRight), std::min(fTop, fBottom), std::max(fLeft, fRight), std::max(fTop, fBottom)};
    }
    // Intersects in place; false (and unchanged) when the two do not overlap.
    bool intersect(const SkRect& r) {
        // Worked out in a local so that failure leaves this rectangle untouched. Spans 0 to 10 and
        // 5 to 20 give 5 to 10; spans 0 to 10 and 10 to 20 only touch, giving an empty 10 to 10.
        const SkRect i{std::max(fLeft, r.fLeft), std::max(fTop, r.fTop), std::min(fRight, r.fRight),
                       std::min(fBottom, r.fBottom)};
        if (i.isEmpty())
            return false;
        *this = i;
        return true;
    }
    // The same overlap test as intersect, without changing either rectangle; touching edges do not
    // count.
    bool intersects(const SkRect& r) const {
        return std::max(fLeft, r.fLeft) < std::min(fRight, r.fRight) &&
               std::max(fTop, r.fTop) < std::min(fBottom, r.fBottom);
    }
    // Grows this rectangle to cover both.
    void join(const SkRect& r) {
        if (r.isEmpty())
            return;
        // An empty rectangle takes over the other whole, so bounds can be gathered from a default
        // one: joining 5 to 8 gives 5 to 8, not 0 to 8.
        if (isEmpty()) {
            *this = r;
            return;
        }
        *this = {std::min(fLeft, r.fLeft), std::min(fTop, r.fTop), std::max(fRight, r.fRight),
                 std::max(fBottom, r.fBottom)};
    }
    SkIRect roundOut() const {
        // Floor and ceil move each edge outwards, so the result covers every touched pixel: -0.5
        // to 3.1 becomes -1 to 4. The rounded edges must fit in int32_t.
        return {int32_t(std::floor(fLeft)), int32_t(std::floor(fTop)), int32_t(std::ceil(fRight)),
                int32_t(std::ceil(fBottom))};
    }
    friend constexpr bool operator==(const SkRect&, const SkRect&) = default;
};
