/*
 * Turns colour stops into gradient brushes held by shared shaders. Both factories check their
 * input, set up the geometry and leave stops and spread to one helper. Bad input gives a null
 * shader.
 */
#include "render/canvas/SkShader.h"

#include <QLinearGradient>
#include <QRadialGradient>

namespace {

void setStops(QGradient& g, const SkColor colors[], const SkScalar pos[], int count, SkTileMode mode) {
    for (int i = 0; i < count; ++i) {
        // Without positions the stops are spaced evenly: three colours land at 0, 0.5 and 1. Both
        // callers require at least two colours, so the divisor is never zero.
        const qreal at = pos ? qreal(pos[i]) : qreal(i) / qreal(count - 1);
        const SkColor c = colors[i];
        // QGradient ignores a stop outside 0 to 1, so clamping keeps its colour.
        g.setColorAt(std::clamp(at, 0.0, 1.0),
                     QColor(int(SkColorGetR(c)), int(SkColorGetG(c)), int(SkColorGetB(c)), int(SkColorGetA(c))));
    }
    g.setSpread(mode == SkTileMode::kRepeat   ? QGradient::RepeatSpread
                : mode == SkTileMode::kMirror ? QGradient::ReflectSpread
                                              : QGradient::PadSpread);
}

} // namespace

sk_sp<SkShader> SkGradientShader::MakeLinear(const SkPoint pts[2], const SkColor colors[], const SkScalar pos[],
                                             int count, SkTileMode mode) {
    if (!pts || !colors || count < 2)
        return nullptr;
    QLinearGradient g(pts[0].fX, pts[0].fY, pts[1].fX, pts[1].fY);
    setStops(g, colors, pos, count, mode);
    return sk_make_sp<SkShader>(QBrush(g));
}

sk_sp<SkShader> SkGradientShader::MakeRadial(const SkPoint& center, SkScalar radius, const SkColor colors[],
                                             const SkScalar pos[], int count, SkTileMode mode) {
    // Negated so that a NaN radius is refused too.
    if (!colors || count < 2 || !(radius > 0))
        return nullptr;
    QRadialGradient g(center.fX, center.fY, radius);
    setStops(g, colors, pos, count, mode);
    return sk_make_sp<SkShader>(QBrush(g));
}
