// The system font manager: matches installed families (through fontconfig, which is what
// Qt's font database reads here) and makes faces from font file bytes.
#pragma once

#include "render/canvas/SkData.h"
#include "render/canvas/SkTypeface.h"

class SkFontMgr final : public SkRefCnt {
public:
    // An exact family match at the style; a null or empty name asks for the default family.
    // Null when the family is not installed (no substitution).
    sk_sp<SkTypeface> matchFamilyStyle(const char familyName[], const SkFontStyle& style) const;
    sk_sp<SkTypeface> makeFromData(sk_sp<SkData> data, int ttcIndex = 0) const;
    sk_sp<SkTypeface> legacyMakeTypeface(const char familyName[], SkFontStyle style) const;
};

// The platform's font manager (fontconfig on this system).
sk_sp<SkFontMgr> SkFontMgr_New_FontConfig(void* config);
