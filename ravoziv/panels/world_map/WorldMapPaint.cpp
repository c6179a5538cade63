// See WorldMapPaint.h.
#include "panels/world_map/WorldMapPaint.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Theme.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/skia_text.h"

namespace quorvane::worldmap {

bool lightTheme() { return currentThemeRef() == Theme::Light; }

SkPaint fillPaint(uint32_t color, bool aa) {
    SkPaint p;
    p.setColor(color);
    p.setAntiAlias(aa);
    return p;
}

SkPaint strokePaint(uint32_t color, float width, bool aa) {
    SkPaint p = fillPaint(color, aa);
    p.setStyle(SkPaint::kStroke_Style);
    p.setStrokeWidth(width);
    return p;
}

void drawText(SkCanvas* canvas, const QString& text, float x, float y, float size, uint32_t color) {
    const SkFont font(monoTypeface(), size);
    SkPaint p = fillPaint(color);
    const QByteArray bytes = text.toUtf8();
    drawCachedText(canvas, bytes.constData(), x, y, font, p);
}

float textWidth(const QString& text, float size) {
    const SkFont font(monoTypeface(), size);
    const QByteArray bytes = text.toUtf8();
    return measureAscii(font, bytes.constData(), size_t(bytes.size()));
}

uint32_t sessionStatusColor(const market::SessionStatus& status) {
    if (!status.known || status.inHoursHolidaysUnknown())
        return rgba(kTextDimmed);
    if (!status.open)
        return rgba(kShort);
    return status.minutesToChange <= 60 ? kSessionLastHour : rgba(kLedLive);
}

QString countdownText(int minutes) {
    return minutes >= 60 ? QStringLiteral("%1h%2m").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'))
                         : QStringLiteral("%1m").arg(minutes);
}

QStringList wrapText(const QString& text, float width, int maxLines, float size) {
    QStringList lines;
    QString rest = text.trimmed();
    while (!rest.isEmpty() && lines.size() < maxLines) {
        int n = int(rest.size());
        while (n >= 2 && textWidth(rest.left(n), size) > width) {
            const int blank = int(rest.left(n).lastIndexOf(QLatin1Char(' ')));
            n = blank >= 1 ? blank : n - 1;
        }
        lines.append(rest.left(n).trimmed());
        rest = rest.mid(n).trimmed();
    }
    return lines;
}

void turnedGlyph(SkPath& out, const float (*shape)[2], int count, float x, float y, float degrees) {
    out.reset();
    const double a = double(degrees) * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    for (int i = 0; i < count; ++i) {
        const double px = shape[i][0], py = shape[i][1];
        const float tx = float(x + (px * c - py * s)), ty = float(y + (px * s + py * c));
        if (i == 0)
            out.moveTo(tx, ty);
        else
            out.lineTo(tx, ty);
    }
    out.close();
}

void drawTextRight(SkCanvas* canvas, const QString& text, float right, float y, float size, uint32_t color) {
    drawText(canvas, text, right - textWidth(text, size), y, size, color);
}

void CardSide::leading(const QString& text, float at, float y, float size, uint32_t colour) const {
    if (fromRight)
        drawTextRight(canvas, text, x(at), y, size, colour);
    else
        drawText(canvas, text, at, y, size, colour);
}

void CardSide::trailing(const QString& text, float at, float y, float size, uint32_t colour) const {
    if (fromRight)
        drawText(canvas, text, x(at), y, size, colour);
    else
        drawTextRight(canvas, text, at, y, size, colour);
}

float besidePointer(float pointer, float width, float gap, float viewWidth) {
    const float after = pointer + gap, before = pointer - width - gap;
    if (QGuiApplication::isRightToLeft())
        return before < 2 ? after : before;
    return after + width > viewWidth ? before : after;
}

SkPoint cardByPoint(float x, float y, float width, float height, SkPoint gap, float viewWidth, float viewHeight,
                    float top) {
    constexpr float kInset = 2;
    const float right = viewWidth - kInset, bottom = viewHeight - kInset;
    const float below = y + gap.fY, above = y - gap.fY - height;
    const bool belowFits = below + height <= bottom, aboveFits = above >= top;
    // Below, else above; a view lower than the card takes the side with more room.
    const float upDown = belowFits ? below
                         : aboveFits ? above
                                     : std::clamp(bottom - below >= above - top ? below : above, top,
                                                  std::max(top, bottom - height));
    if (x + gap.fX + width <= viewWidth || x - gap.fX - width >= kInset) {
        // Beside the point, which is then clear of the card at any height.
        return {besidePointer(x, width, gap.fX, viewWidth), std::clamp(upDown, top, std::max(top, bottom - height))};
    }
    // Too narrow a view for either side: under or over the point, moved along to stay inside.
    return {std::clamp(x - width / 2, kInset, std::max(kInset, right - width)), upDown};
}

float deskX(float at, float left, float right) { return QGuiApplication::isRightToLeft() ? left + right - at : at; }

} // namespace quorvane::worldmap
