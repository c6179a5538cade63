// The few painting helpers every pass of the world map's frame uses: plain paints, theme
// colours at an alpha, and text in the monospaced face through the cached text blobs.
#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

#include "render/canvas/SkPaint.h"

class SkCanvas;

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
// A session countdown: "2h05m" from an hour on, else "45m".
QString countdownText(int minutes);
// Right-aligned so the text ends at `right`.
void drawTextRight(SkCanvas* canvas, const QString& text, float right, float y, float size, uint32_t color);

} // namespace quorvane::worldmap
