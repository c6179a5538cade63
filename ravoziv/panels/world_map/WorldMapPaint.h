// The few painting helpers every pass of the world map's frame uses: plain paints, theme
// colours at an alpha, and text in the monospaced face through the cached text blobs.
#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "market/WorldExchanges.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkRect.h"

class SkCanvas;
class SkPath;

namespace quorvane::worldmap {

bool lightTheme();
inline uint32_t rgba(const QColor& c) { return c.rgba(); }
inline uint32_t withAlpha(const QColor& c, unsigned alpha) {
    return (c.rgba() & 0x00FFFFFF) | (uint32_t(alpha & 0xFF) << 24);
}
inline uint32_t withAlpha(uint32_t argb, unsigned alpha) {
    return (argb & 0x00FFFFFF) | (uint32_t(alpha & 0xFF) << 24);
}

SkPaint fillPaint(uint32_t color, bool aa = true);
SkPaint strokePaint(uint32_t color, float width, bool aa = true);
void drawText(SkCanvas* canvas, const QString& text, float x, float y, float size, uint32_t color);
float textWidth(const QString& text, float size);
// An exchange's colour: dimmed when its zone is unknown or it is in its hours on a day whose
// holidays the terminal does not know, short-red when closed, amber in its last hour,
// live-green when open.
uint32_t sessionStatusColor(const market::SessionStatus& status);
inline constexpr uint32_t kSessionLastHour = 0xFFF5C518;
// A session countdown: "2h05m" from an hour on, else "45m".
QString countdownText(int minutes);
// `text` broken into at most `maxLines` lines no wider than `width` px at `size`: at the last
// blank that fits, else character by character (an unbroken word longer than a line); what is
// left after the last line is dropped.
QStringList wrapText(const QString& text, float width, int maxLines, float size);
// `out` made the closed outline of `count` points of `shape` (x, y pairs about the glyph's
// centre) turned by `degrees` clockwise and placed at (x, y): what saving the canvas, moving it
// there, turning it and drawing the shape gives, without the canvas's state saved and restored
// for every glyph of a thousand.
void turnedGlyph(SkPath& out, const float (*shape)[2], int count, float x, float y, float degrees);
// Right-aligned so the text ends at `right`.
void drawTextRight(SkCanvas* canvas, const QString& text, float right, float y, float size, uint32_t color);
// Where an x laid out left to right over [left, right] sits on the trader's desk: mirrored inside
// the span on an Arabic desk, which reads it from its right edge; as laid out on any other. Its own
// inverse, so a press is mapped back to the layout the same way.
float deskX(float at, float left, float right);
// A card on the map laid out left to right over [left, right]: an Arabic desk reads it from its
// right edge, each text anchored at its mirrored place, the card itself where it is.
struct CardSide {
    SkCanvas* canvas;
    float left, right;
    bool fromRight = QGuiApplication::isRightToLeft();
    float x(float at) const { return deskX(at, left, right); }
    SkRect box(const SkRect& r) const {
        return fromRight ? SkRect::MakeLTRB(x(r.fRight), r.fTop, x(r.fLeft), r.fBottom) : r;
    }
    // A text that starts at `at` as laid out.
    void leading(const QString& text, float at, float y, float size, uint32_t colour) const;
    // A text that ends at `at` as laid out.
    void trailing(const QString& text, float at, float y, float size, uint32_t colour) const;
};
// Where a card `width` wide opens beside the pointer, `gap` from it: on the side the desk reads
// towards (right of it, or left of it on an Arabic desk), on the other side where the view ends.
float besidePointer(float pointer, float width, float gap, float viewWidth);
// Where a card `width` by `height` opens by a point at (x, y) on a view `viewWidth` by
// `viewHeight`, kept 2 px in from its edges and below `top` (the header): beside the point as
// besidePointer has it, `gap.fX` clear of it, and `gap.fY` below it or else above it; where
// neither side has the room (a narrow map), `gap.fY` under or else over the point, moved along to
// stay in the view. Never over the point while the view has the room, never past its edges.
SkPoint cardByPoint(float x, float y, float width, float height, SkPoint gap, float viewWidth, float viewHeight,
                    float top);
// The time machine strip's span, which its painter and its press both lay out on.
inline constexpr float kTimeStripLeft = 160;
inline float timeStripRight(float width) { return width - 16; }
// The quote ribbon's top edge on a view of this size, above the time machine's strip while
// that is on; nothing where the view is too narrow for the ribbon. The signals column stops
// above it, so the ribbon never runs through the column's foot.
inline std::optional<float> quoteRibbonTop(float width, float height, bool timeMachineOn) {
    if (width - 8 - 148 < 90)
        return std::nullopt;
    return timeMachineOn ? height - 52 : height - 22;
}

} // namespace quorvane::worldmap
