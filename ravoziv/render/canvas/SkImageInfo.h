// Pixel geometry and format of images and surfaces.
#pragma once

#include "render/canvas/SkRect.h"

// kN32 is an alias with the same value as kBGRA_8888, so a switch handles both with one case and
// cannot list them separately.
enum SkColorType {
    kUnknown_SkColorType,
    kAlpha_8_SkColorType,
    kRGBA_8888_SkColorType,
    kBGRA_8888_SkColorType,
    kN32_SkColorType = kBGRA_8888_SkColorType
};
enum SkAlphaType { kUnknown_SkAlphaType, kOpaque_SkAlphaType, kPremul_SkAlphaType, kUnpremul_SkAlphaType };

class SkColorSpace; // colour management is not used: every colour is device sRGB

// The factories fill this by brace initialization, so the order of the fields matters. A
// default-constructed info is empty and has unknown formats.
struct SkImageInfo {
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    SkColorType fColorType = kUnknown_SkColorType;
    SkAlphaType fAlphaType = kUnknown_SkAlphaType;

    static SkImageInfo Make(int w, int h, SkColorType ct, SkAlphaType at) { return {w, h, ct, at}; }
    static SkImageInfo MakeN32Premul(int w, int h) { return {w, h, kN32_SkColorType, kPremul_SkAlphaType}; }
    static SkImageInfo MakeN32Premul(SkISize size) { return MakeN32Premul(size.fWidth, size.fHeight); }

    int width() const { return fWidth; }
    int height() const { return fHeight; }
    SkISize dimensions() const { return {fWidth, fHeight}; }
    SkIRect bounds() const { return SkIRect::MakeWH(fWidth, fHeight); }
    SkColorType colorType() const { return fColorType; }
    SkAlphaType alphaType() const { return fAlphaType; }
    bool isEmpty() const { return fWidth <= 0 || fHeight <= 0; }
    // Bytes of a row without padding: 10 pixels take 10 bytes as Alpha_8 and 40 in any other type,
    // the unknown one included. A negative width would turn into a huge size_t, so check isEmpty()
    // first, as readPixels does.
    size_t minRowBytes() const { return size_t(fWidth) * (fColorType == kAlpha_8_SkColorType ? 1 : 4); }
    SkImageInfo makeWH(int w, int h) const { return {w, h, fColorType, fAlphaType}; }
};
