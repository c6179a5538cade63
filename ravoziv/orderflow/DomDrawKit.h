// The small drawing helpers the ladder's scene and its column objects share: a column's place
// across the scene, the crisp mono font, colour blends and the compact volume texts.
#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/numtext.h"
#include "market/PriceText.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkColor.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

struct DomCol {
    float x = 0;
    float w = 0;
    float right() const { return x + w; }
};

namespace dom_draw {

// A column width: v held to lo..hi.
inline float clampf(float v, float lo, float hi) { return std::max(std::min(v, hi), lo); }

inline SkFont makeMonoFontCrisp(float size, bool bold) {
    SkFont f(monoTypefaceCrisp(bold), size);
    f.setEdging(SkFont::Edging::kAntiAlias);
    f.setSubpixel(false);
    f.setHinting(SkFontHinting::kFull);
    return f;
}

inline uint32_t toSk(const QColor& c, int alpha) {
    return SkColorSetARGB(unsigned(alpha), c.red(), c.green(), c.blue());
}

inline uint32_t domLerp(uint32_t a, uint32_t b, double t) {
    const auto ch = [&](int shift) {
        const double va = double((a >> shift) & 0xFF);
        const double vb = double((b >> shift) & 0xFF);
        const long v = std::lround(va + (vb - va) * t);
        return uint32_t(std::clamp<long>(v, 0, 255)) << shift;
    };
    return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

inline uint32_t withAlpha(uint32_t c, int a) { return (c & 0x00FFFFFFu) | (uint32_t(std::clamp(a, 0, 255)) << 24); }

// p-th percentile of the positive entries (selection, not a sort); 1 when none.
inline double domPercentile(std::vector<double>& v, double p) {
    const auto end = std::remove_if(v.begin(), v.end(), [](double x) { return !(x > 0); });
    const size_t n = size_t(end - v.begin());
    if (n == 0)
        return 1.0;
    const size_t idx = std::min(size_t(std::ceil(double(n) * p)), n - 1);
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(idx), end);
    return std::max(v[idx], 1.0);
}

// The ladder writes fractional ticks with two decimals at least (0.5 as "0.50").
inline int domPriceDecimals(double tick) { return decimalsForTick(tick); }

inline void domCompactVolume(char* buf, size_t size, const char* sign, double v, bool adaptive) {
    const double a = std::fabs(v);
    if (a >= 1000000)
        numtext::format(buf, size, "%s%.1fM", sign, v / 1000000.0);
    else if (a >= 10000)
        numtext::format(buf, size, "%s%.0fK", sign, v / 1000.0);
    else if (a >= 1000)
        numtext::format(buf, size, "%s%.1fK", sign, v / 1000.0);
    else if (a < 100 && v != 0 && adaptive)
        numtext::format(buf, size, "%s%.2f", sign, v);
    else
        numtext::format(buf, size, "%s%.0f", sign, v);
}

inline void drawMatteDepthBar(SkCanvas* canvas, const SkRect& r, uint32_t base, uint32_t highlight, int alpha) {
    canvas->drawRect(r, SkPaint(withAlpha(base, alpha)));
    if (r.height() >= 4 && r.width() >= 3) {
        canvas->drawRect(SkRect::MakeLTRB(r.fLeft, r.fTop, r.fRight, r.fTop + 1),
                         SkPaint(withAlpha(domLerp(base, highlight, 0.3), alpha)));
        canvas->drawRect(SkRect::MakeLTRB(r.fLeft, r.fBottom - 1, r.fRight, r.fBottom),
                         SkPaint(withAlpha(domLerp(base, 0xFF000000, 0.45), alpha)));
    }
}

} // namespace dom_draw

} // namespace quorvane
