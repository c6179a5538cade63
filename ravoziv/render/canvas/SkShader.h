// Shaders the drawing code fills with: linear and radial colour gradients, prepared once as
// a QGradient so a draw only hands the brush over.
#pragma once

#include <QBrush>

#include "render/canvas/SkRect.h"
#include "render/canvas/SkRefCnt.h"

enum class SkTileMode { kClamp, kRepeat, kMirror, kDecal };

class SkShader : public SkRefCnt {
public:
    explicit SkShader(QBrush brush) : m_brush(std::move(brush)) {}
    const QBrush& brush() const { return m_brush; }

private:
    QBrush m_brush;
};

struct SkGradientShader {
    // `pos` may be null for evenly spaced stops. Null when fewer than two colours are given.
    static sk_sp<SkShader> MakeLinear(const SkPoint pts[2], const SkColor colors[], const SkScalar pos[], int count,
                                      SkTileMode mode);
    static sk_sp<SkShader> MakeRadial(const SkPoint& center, SkScalar radius, const SkColor colors[],
                                      const SkScalar pos[], int count, SkTileMode mode);
};
