// A drawing object on a chart (price level, zone, line, box, note, ...) as the levels store
// keeps it and the chart draws it, and the touch statistics the store summarises per object.
#pragma once

#include <QString>

#include <cstdint>

namespace quorvane {

enum class LevelKind : int32_t {
    Horizontal = 0,
    Zone = 1,
    Trendline = 2,
    Fib = 3,
    Rect = 4,
    Avwap = 5,
    Pitchfork = 6,
    Channel = 7,
    GannFan = 8,
    RiskReward = 9,
    VolumeProfile = 10,
    ZigZag = 11,
    Text = 12,
    Vertical = 13,
    Arrow = 14
};

struct LevelObject {
    int64_t id = 0; // 0 until stored
    QString symbol;
    LevelKind kind = LevelKind::Horizontal;
    double price1 = 0, price2 = 0, price3 = 0;
    int64_t t1Ms = 0, t2Ms = 0, t3Ms = 0;
    int32_t colorIndex = -1; // -1: the theme's default colour
    bool alertArmed = true;
    bool muted = false;
    QString note;
    QString paramsJson;
    int32_t lineWidth = 0; // 0: default width
    int32_t lineStyle = 0; // 0 solid, 1 dashed, 2 dotted
    int64_t createdMs = 0, updatedMs = 0;
    bool operator==(const LevelObject&) const = default;
};

struct LevelTouchSummary {
    int touches = 0;
    int held = 0;
    int broke = 0;
    int retests = 0;
    int64_t lastTouchMs = 0;
    int64_t backfilledFromMs = 0; // 0: unknown
    bool operator==(const LevelTouchSummary&) const = default;
};

} // namespace quorvane
