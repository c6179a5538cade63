// How a shape is drawn: colour, fill or stroke, stroke geometry, dash and gradient. A plain
// value; the canvas compares it with the paint it applied last, so drawing many shapes with
// one paint sets painter state once.
#pragma once

#include "render/canvas/SkPathEffect.h"
#include "render/canvas/SkShader.h"

enum class SkBlendMode {
    kClear,
    kSrc,
    kDst,
    kSrcOver,
    kDstOver,
    kSrcIn,
    kDstIn,
    kSrcOut,
    kDstOut,
    kPlus,
    kMultiply,
    kScreen
};

// Copies share the path effect and shader by reference count and duplicate only the remaining
// fields.
class SkPaint {
public:
    enum Style : uint8_t { kFill_Style, kStroke_Style, kStrokeAndFill_Style };
    enum Cap : uint8_t { kButt_Cap, kRound_Cap, kSquare_Cap };
    enum Join : uint8_t { kMiter_Join, kRound_Join, kBevel_Join };

    SkPaint() = default;
    explicit SkPaint(SkColor color) : m_color(color) {}

    SkColor getColor() const { return m_color; }
    void setColor(SkColor color) { m_color = color; }
    void setARGB(unsigned a, unsigned r, unsigned g, unsigned b) { m_color = SkColorSetARGB(a, r, g, b); }
    uint8_t getAlpha() const { return uint8_t(SkColorGetA(m_color)); }
    // Only the low 8 bits count, so 256 makes the paint fully transparent; setAlphaf clamps first.
    void setAlpha(unsigned a) { m_color = SkColorSetA(m_color, a); }
    float getAlphaf() const { return float(getAlpha()) / 255.0f; }
    // Clamping comes before the cast because converting a negative float to unsigned is undefined.
    // Adding 0.5 rounds to nearest: 0.5 becomes 128, which getAlphaf() reads back as about 0.502,
    // so a round trip is not exact.
    void setAlphaf(float a) { setAlpha(unsigned(std::clamp(a, 0.0f, 1.0f) * 255.0f + 0.5f)); }

    bool isAntiAlias() const { return m_antiAlias; }
    void setAntiAlias(bool aa) { m_antiAlias = aa; }
    Style getStyle() const { return m_style; }
    void setStyle(Style style) { m_style = style; }
    // Passing false selects plain fill, even if the style was kStrokeAndFill_Style before.
    void setStroke(bool stroke) { m_style = stroke ? kStroke_Style : kFill_Style; }
    SkScalar getStrokeWidth() const { return m_strokeWidth; }
    // 0 is a hairline: one device pixel wide whatever the transform.
    void setStrokeWidth(SkScalar width) {
        // A negative width is ignored and the previous one stays; NaN fails the comparison too and
        // is dropped the same way.
        if (width >= 0)
            m_strokeWidth = width;
    }
    SkScalar getStrokeMiter() const { return m_miter; }
    void setStrokeMiter(SkScalar miter) { m_miter = miter; }
    Cap getStrokeCap() const { return m_cap; }
    void setStrokeCap(Cap cap) { m_cap = cap; }
    Join getStrokeJoin() const { return m_join; }
    void setStrokeJoin(Join join) { m_join = join; }

    SkPathEffect* getPathEffect() const { return m_pathEffect.get(); }
    sk_sp<SkPathEffect> refPathEffect() const { return m_pathEffect; }
    // Passing null removes the effect; setShader works likewise.
    void setPathEffect(sk_sp<SkPathEffect> effect) { m_pathEffect = std::move(effect); }
    SkShader* getShader() const { return m_shader.get(); }
    sk_sp<SkShader> refShader() const { return m_shader; }
    void setShader(sk_sp<SkShader> shader) { m_shader = std::move(shader); }
    // The argument is ignored, since a paint here holds a definite mode at all times.
    SkBlendMode getBlendMode_or(SkBlendMode) const { return m_blend; }
    void setBlendMode(SkBlendMode mode) { m_blend = mode; }
    SkBlendMode blendMode() const { return m_blend; }

private:
    SkColor m_color = SK_ColorBLACK;
    // Because the default is 0, a paint switched to stroke without setting a width draws
    // hairlines.
    SkScalar m_strokeWidth = 0;
    SkScalar m_miter = 4;
    sk_sp<SkPathEffect> m_pathEffect;
    sk_sp<SkShader> m_shader;
    SkBlendMode m_blend = SkBlendMode::kSrcOver;
    Style m_style = kFill_Style;
    Cap m_cap = kButt_Cap;
    Join m_join = kMiter_Join;
    // Off by default, unlike SkFont's edging, which starts as kAntiAlias; shapes that need smooth
    // edges must ask for them.
    bool m_antiAlias = false;
};
