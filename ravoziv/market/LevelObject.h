// A drawing object on a chart (price level, zone, line, box, note, ...) as the levels store
// keeps it and the chart draws it, the touches recorded against it, and the touch picture the
// store summarises per object.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <cstdint>

namespace quorvane {

// The store keeps any integer; lists show a value above 14 as "DRAWING". AnchoredVwap,
// TextNote and VerticalLine are the names the drawing lists use; the shorter ones are the
// chart's older spellings of the same values.
enum class LevelKind : int32_t {
    Horizontal = 0,
    Zone = 1,
    Trendline = 2,
    Fib = 3,
    Rect = 4,
    AnchoredVwap = 5,
    Avwap = 5,
    Pitchfork = 6,
    Channel = 7,
    GannFan = 8,
    RiskReward = 9,
    VolumeProfile = 10,
    ZigZag = 11,
    TextNote = 12,
    Text = 12,
    VerticalLine = 13,
    Vertical = 13,
    Arrow = 14
};

// The short name a drawing list gives a kind ("H-LINE", "ZONE", ..., "DRAWING" past 14).
inline const char* levelKindLabel(int32_t kind) {
    static const char* const labels[] = {"H-LINE", "ZONE",   "TREND",  "FIB",  "RECT",   "AVWAP",  "PITCHFORK", "CHANNEL",
                                         "GANN FAN", "RR BOX", "VPVR", "ZIGZAG", "NOTE", "V-LINE", "ARROW"};
    return kind >= 0 && kind <= 14 ? labels[kind] : "DRAWING";
}

struct LevelObject {
    int64_t id = 0; // 0 or less: not stored yet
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

// How a visit to a level resolved: no decisive reaction, respected, broken, or any resolution
// of a visit that began after a break.
enum class TouchKind : int32_t { Touch = 0, Respected = 1, Broken = 2, Retest = 3 };
// Where a touch was classified: live prints or recorded ticks.
enum class TouchSource : int32_t { Live = 0, Backfill = 1 };

struct LevelTouchRow {
    int64_t tsMs = 0;
    TouchKind kind = TouchKind::Touch;
    double price = 0;
    double reactionTicks = 0;
    double mfeTicks = 0;
    TouchSource source = TouchSource::Live;
    int64_t timeAtLevelMs = 0;
    bool operator==(const LevelTouchRow&) const = default;
};

// The touch picture of one level: counts by kind, the newest touch, the earliest time the
// level has been scored from (0 never backfilled) and at most 8 recent rows, newest first.
struct LevelTouchSummary {
    int32_t touchCount = 0;
    int32_t respectedCount = 0;
    int32_t brokenCount = 0;
    int32_t retestCount = 0;
    int64_t lastTouchMs = 0;
    int64_t backfilledFromMs = 0;
    QList<LevelTouchRow> recent;
    bool operator==(const LevelTouchSummary&) const = default;
};

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::LevelObject)
