// Colours as the drawing code writes them: 32-bit unpremultiplied ARGB.
#pragma once

#include <cstdint>

using SkColor = uint32_t;
using SkAlpha = uint8_t;
using SkScalar = float;

// Each channel keeps only its low 8 bits, so a value out of range wraps instead of clamping: 256
// becomes 0 and 300 becomes 44. SkColorSetARGB(0x80, 0xFF, 0, 0) gives 0x80FF0000.
constexpr SkColor SkColorSetARGB(unsigned a, unsigned r, unsigned g, unsigned b) {
    return (SkColor(a & 0xFF) << 24) | (SkColor(r & 0xFF) << 16) | (SkColor(g & 0xFF) << 8) | SkColor(b & 0xFF);
}
constexpr SkColor SkColorSetRGB(unsigned r, unsigned g, unsigned b) { return SkColorSetARGB(0xFF, r, g, b); }
constexpr unsigned SkColorGetA(SkColor c) { return (c >> 24) & 0xFF; }
constexpr unsigned SkColorGetR(SkColor c) { return (c >> 16) & 0xFF; }
constexpr unsigned SkColorGetG(SkColor c) { return (c >> 8) & 0xFF; }
constexpr unsigned SkColorGetB(SkColor c) { return c & 0xFF; }
// Replaces the alpha byte alone. The colour channels need no rescaling because they are not
// multiplied by alpha: 0xFFFF0000 with alpha 0x80 becomes 0x80FF0000.
constexpr SkColor SkColorSetA(SkColor c, unsigned a) { return (c & 0x00FFFFFF) | (SkColor(a & 0xFF) << 24); }

constexpr SkColor SK_ColorTRANSPARENT = 0x00000000;
constexpr SkColor SK_ColorBLACK = 0xFF000000;
constexpr SkColor SK_ColorWHITE = 0xFFFFFFFF;
constexpr SkColor SK_ColorRED = 0xFFFF0000;
constexpr SkColor SK_ColorGREEN = 0xFF00FF00;
constexpr SkColor SK_ColorBLUE = 0xFF0000FF;
constexpr SkColor SK_ColorGRAY = 0xFF888888;
constexpr SkColor SK_ColorYELLOW = 0xFFFFFF00;
