// A font face: either a file's bytes (resource fonts) or an installed family at a weight.
// Glyph work happens on per-thread QRawFont instances made from it, so one face can be
// drawn from the GUI thread and the rasterising pool at once without sharing font engines.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>

#include <cstdint>

#include "render/canvas/SkRefCnt.h"

class QRawFont;

using SkTypefaceID = uint32_t;

class SkFontStyle {
public:
    enum Weight {
        kThin_Weight = 100,
        kLight_Weight = 300,
        kNormal_Weight = 400,
        kMedium_Weight = 500,
        kSemiBold_Weight = 600,
        kBold_Weight = 700,
        kBlack_Weight = 900
    };
    enum Width { kNormal_Width = 5 };
    enum Slant { kUpright_Slant, kItalic_Slant, kOblique_Slant };

    constexpr SkFontStyle() = default;
    constexpr SkFontStyle(int weight, int width, Slant slant) : m_weight(weight), m_width(width), m_slant(slant) {}
    static constexpr SkFontStyle Normal() { return {kNormal_Weight, kNormal_Width, kUpright_Slant}; }
    static constexpr SkFontStyle Bold() { return {kBold_Weight, kNormal_Width, kUpright_Slant}; }

    constexpr int weight() const { return m_weight; }
    constexpr int width() const { return m_width; }
    constexpr Slant slant() const { return m_slant; }
    friend constexpr bool operator==(const SkFontStyle&, const SkFontStyle&) = default;

private:
    int m_weight = kNormal_Weight;
    int m_width = kNormal_Width;
    Slant m_slant = kUpright_Slant;
};

enum class SkFontHinting { kNone, kSlight, kNormal, kFull };

class SkTypeface final : public SkRefCnt {
public:
    // A face from font file bytes; null when the bytes hold no usable font.
    static sk_sp<SkTypeface> MakeFromBytes(const QByteArray& bytes, int index);
    // The installed family at the style; null when the family is not installed.
    static sk_sp<SkTypeface> MakeFromFamily(const QString& family, const SkFontStyle& style);
    // The face a font without typeface draws with (the platform's general font).
    static sk_sp<SkTypeface> MakeDefault();

    SkTypefaceID uniqueID() const { return m_id; }
    SkFontStyle fontStyle() const { return m_style; }
    bool isBold() const { return m_style.weight() >= SkFontStyle::kSemiBold_Weight; }
    QString familyName() const { return m_family; }

    // A raw font of this face at the pixel size, from the calling thread's cache.
    QRawFont rawFontForThread(float pixelSize, SkFontHinting hinting) const;

private:
    SkTypeface() = default;
    QRawFont makeRawFont(float pixelSize, SkFontHinting hinting) const;

    QByteArray m_bytes; // font file, when made from bytes
    QFont m_font;       // installed family, otherwise
    QString m_family;
    SkFontStyle m_style;
    SkTypefaceID m_id = 0;
};
