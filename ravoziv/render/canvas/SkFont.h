// A typeface at a size with its rendering options. Sizes are fractional pixels; glyph
// advances come from the face without kerning, so a width is the sum of its glyphs'.
#pragma once

#include "render/canvas/SkRect.h"
#include "render/canvas/SkTypeface.h"

class SkPaint;
class QRawFont;

enum class SkTextEncoding { kUTF8, kUTF16, kUTF32, kGlyphID };

struct SkFontMetrics {
    SkScalar fTop = 0;     // greatest extent above the baseline (negative)
    SkScalar fAscent = 0;  // recommended distance above the baseline (negative)
    SkScalar fDescent = 0; // recommended distance below the baseline (positive)
    SkScalar fBottom = 0;
    SkScalar fLeading = 0;
    SkScalar fAvgCharWidth = 0;
    SkScalar fXHeight = 0;
    SkScalar fCapHeight = 0;
};

class SkFont {
public:
    enum class Edging { kAlias, kAntiAlias, kSubpixelAntiAlias };

    SkFont() = default;
    explicit SkFont(sk_sp<SkTypeface> typeface, SkScalar size = 12) : m_typeface(std::move(typeface)) { setSize(size); }
    SkFont(sk_sp<SkTypeface> typeface, SkScalar size, SkScalar scaleX, SkScalar skewX)
        : m_typeface(std::move(typeface)), m_scaleX(scaleX), m_skewX(skewX) {
        setSize(size);
    }

    SkTypeface* getTypeface() const { return m_typeface.get(); }
    sk_sp<SkTypeface> refTypeface() const { return m_typeface; }
    void setTypeface(sk_sp<SkTypeface> typeface) { m_typeface = std::move(typeface); }
    SkScalar getSize() const { return m_size; }
    void setSize(SkScalar size) {
        if (size >= 0)
            m_size = size;
    }
    SkScalar getScaleX() const { return m_scaleX; }
    void setScaleX(SkScalar scaleX) { m_scaleX = scaleX; }
    SkScalar getSkewX() const { return m_skewX; }
    void setSkewX(SkScalar skewX) { m_skewX = skewX; }
    bool isEmbolden() const { return m_embolden; }
    void setEmbolden(bool embolden) { m_embolden = embolden; }
    bool isSubpixel() const { return m_subpixel; }
    void setSubpixel(bool subpixel) { m_subpixel = subpixel; }
    bool isLinearMetrics() const { return m_linearMetrics; }
    void setLinearMetrics(bool linear) { m_linearMetrics = linear; }
    bool isBaselineSnap() const { return m_baselineSnap; }
    void setBaselineSnap(bool snap) { m_baselineSnap = snap; }
    Edging getEdging() const { return m_edging; }
    void setEdging(Edging edging) { m_edging = edging; }
    SkFontHinting getHinting() const { return m_hinting; }
    void setHinting(SkFontHinting hinting) { m_hinting = hinting; }

    // Advance width of the text; `bounds`, when given, receives the ink box relative to the
    // baseline origin. A null or empty text measures 0.
    SkScalar measureText(const void* text, size_t byteLength, SkTextEncoding encoding, SkRect* bounds = nullptr,
                         const SkPaint* paint = nullptr) const;
    // Fills the metrics and returns the recommended line spacing.
    SkScalar getMetrics(SkFontMetrics* metrics) const;
    SkScalar getSpacing() const { return getMetrics(nullptr); }

    // The face drawn with: the font's typeface or, when it has none, the default face.
    SkTypeface* resolvedTypeface() const;
    // The glyph source of this font on the calling thread (Qt interop).
    QRawFont rawFont() const;

private:
    sk_sp<SkTypeface> m_typeface;
    SkScalar m_size = 12;
    SkScalar m_scaleX = 1;
    SkScalar m_skewX = 0;
    Edging m_edging = Edging::kAntiAlias;
    SkFontHinting m_hinting = SkFontHinting::kNormal;
    bool m_embolden = false;
    bool m_subpixel = false;
    bool m_linearMetrics = false;
    bool m_baselineSnap = true;
};
