// The colour record every chart painter reads: backgrounds, text tones, grid, candles,
// climax tiers, bubbles, extended-hours shading and the depth heat ramp. A plain value
// copied into each consumer; its signature lets a consumer skip re-applying an equal theme.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class QJsonObject;

namespace quorvane {

struct HeatStop {
    float p = 0.0f;
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const HeatStop&, const HeatStop&) = default;
};

struct ChartTheme {
    QString id = QStringLiteral("quorvane");
    QString name = QStringLiteral("Quorvane");
    uint32_t bg = 0xFF020202;
    uint32_t bgPanel = 0xFF0A0A0C;
    uint32_t fg = 0xFFF0F0F0;
    uint32_t fgSecondary = 0xFFD0D0D0;
    uint32_t fgMuted = 0xFFA0A5AA;
    uint32_t fgDimmed = 0xFF707780;
    uint32_t borderStrong = 0xFF2A2A32;
    uint32_t accent = 0xFFFF6B35;
    uint32_t gridLine = 0x30606060;
    uint32_t gridMinor = 0x18606060;
    uint32_t axisSpine = 0xFF202028;
    uint32_t zoneNeutral = 0xFFB89E66;
    uint32_t up = 0xFF3B82F6;
    uint32_t upBorder = 0xFF60A5FA;
    uint32_t down = 0xFFD03B3B;
    uint32_t downBorder = 0xFFF55656;
    uint32_t doji = 0xFFA0A5AA;
    uint32_t dojiBorder = 0xFFC0C5CA;
    uint32_t haNeutralUpFill = 0xFF323645;
    uint32_t haNeutralUpWick = 0xFF434954;
    uint32_t haNeutralDownFill = 0xFF424853;
    uint32_t haNeutralDownWick = 0xFF323645;
    std::array<uint32_t, 7> climax{0x00000000, 0xFF005680, 0xFF0080C0, 0xFF7DD5FF, 0xFF800000, 0xFFFF0000, 0xFFFFB5DA};
    uint32_t bubbleBuyFill = 0xFF1870A0;
    uint32_t bubbleBuyRim = 0xFF0E2A52;
    uint32_t bubbleSellFill = 0xFFA02D46;
    uint32_t bubbleSellRim = 0xFF5E1426;
    uint8_t bubbleHaloOuterA = 8;
    uint8_t bubbleHaloInnerA = 22;
    uint8_t bubbleRimA = 95;
    uint8_t bubbleFillA = 70;
    uint8_t bubbleLabelA = 155;
    uint8_t ethShadeAlpha = 16;
    std::array<HeatStop, 4> heatRamp{HeatStop{0.0f, 10, 46, 24}, HeatStop{0.5f, 24, 120, 58},
                                     HeatStop{0.8f, 46, 190, 92}, HeatStop{1.0f, 120, 255, 150}};
    uint32_t heatRefLine = 0xC07AF0A0;

    // The process-wide default, built once under a thread-safe guard and never changed.
    static const ChartTheme& quorvane();
    // A built-in theme by id; the light interface always gets "quorvane-light".
    static std::optional<ChartTheme> preset(const QString& id);
    QJsonObject toJson() const;
    // Empty when any present key is unusable: no partially read theme comes back.
    // The member that did not read goes to *failedKey when the theme is refused.
    static std::optional<ChartTheme> fromJson(const QJsonObject& object, QString* failedKey = nullptr);
    // FNV-1a over the colours, alphas and ramp (not id or name).
    uint64_t signature() const;

    friend bool operator==(const ChartTheme&, const ChartTheme&) = default;
};

} // namespace quorvane
