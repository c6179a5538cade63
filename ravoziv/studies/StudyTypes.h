// Plain value types that cross between studies, the study manager, the higher-timeframe
// machinery and the chart's painters. No behaviour lives here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// Marks an English text the chart shows through its translation lookup: the studies keep their
// names, labels and input texts in English and know no lookup. The same definition as Qt's, so
// either may come first.
#ifndef QT_TR_NOOP
#define QT_TR_NOOP(x) x
#endif

namespace quorvane::studies {

struct HtfBars;

// One bar of a study input series. `time` is seconds, or milliseconds in a series whose
// times are above 1 000 000 000 000.
struct Bar {
    int64_t time = 0;
    double open = 0.0;
    double high = 0.0;
    double low = 0.0;
    double close = 0.0;
    double rawClose = 0.0;
    double volume = 0.0;
    double buyVolume = 0.0;
    double sellVolume = 0.0;
    uint8_t climaxTier = 0;
};

struct StudyContext;

// A read-only view of the chart's bars for one computation; it owns nothing.
struct BarSeries {
    const Bar* bars = nullptr;
    size_t count = 0;
    double tickSize = 0.0;
    bool lastBarClosed = true;
    int32_t sessionHourUtc = 0;
    int32_t intervalSec = 0;
    const StudyContext* context = nullptr;
};

enum class InputKind : uint8_t { Int = 0, Real = 1, Bool = 2, Choice = 3, Color = 4, Source = 5 };

// One slot per kind; only the slot of `kind` is meaningful, the others stay zero.
struct InputValue {
    InputKind kind = InputKind::Int;
    int64_t intValue = 0;
    double realValue = 0.0;
    bool boolValue = false;
    uint32_t colorValue = 0;
    uint8_t sourceValue = 0;

    static InputValue ofInt(int64_t v) {
        InputValue r;
        r.intValue = v;
        return r;
    }
    static InputValue ofReal(double v) {
        InputValue r;
        r.kind = InputKind::Real;
        r.realValue = v;
        return r;
    }
    static InputValue ofBool(bool v) {
        InputValue r;
        r.kind = InputKind::Bool;
        r.boolValue = v;
        return r;
    }
    static InputValue ofChoice(int64_t v) {
        InputValue r;
        r.kind = InputKind::Choice;
        r.intValue = v;
        return r;
    }
    static InputValue ofSource(uint8_t v) {
        InputValue r;
        r.kind = InputKind::Source;
        r.sourceValue = v;
        return r;
    }
};

// The declaration of one input. Bounds are advice for editors; studies clamp what they read.
struct InputSpec {
    std::string key;
    std::string label;
    InputValue defaultValue;
    double min = 0.0;
    double max = 0.0;
    double step = 1.0;
    std::vector<std::string> choices;
    bool studyPicker = false;
};

enum class SubgraphStyle : uint8_t { Line = 0, Histogram = 1, Area = 2, Dots = 3, Band = 4, Step = 5 };

struct Subgraph {
    std::string name;
    SubgraphStyle style = SubgraphStyle::Line;
    uint32_t color = 0;
    float width = 1.0f;
    std::vector<double> values;  // one per bar, NaN = no value
    std::vector<double> values2; // lower band edge; empty for every other style
};

struct LevelLine {
    double value = 0.0;
    uint32_t color = 0;
    bool dashed = false;
    std::string label;
};

struct StudyOutput {
    std::vector<Subgraph> subgraphs;
    std::vector<LevelLine> levels;
    uint8_t target = 1; // 0 price pane, 1 own pane
    bool fixedRange = false;
    double rangeMin = 0.0;
    double rangeMax = 0.0;

    // Empties the drawables; `target` and the range ends keep their values.
    void clear() {
        subgraphs.clear();
        levels.clear();
        fixedRange = false;
    }
};

struct DependencyRequest {
    std::string key;
    int32_t source = 0; // 1-based position in the chart's list, 0 or less = none
    int32_t line = 0;   // 0-based subgraph index
};

struct DependencyOutput {
    uint64_t studyId = 0;
    std::string label;
    std::string lineName;
    const std::vector<double>* values = nullptr; // valid only during one compute
};

struct StudyContext {
    const HtfBars* htf = nullptr;
    std::vector<DependencyOutput> deps;
    std::vector<std::string> depKeys;
};

// The quiet NaN with an all-zero payload that marks "no value".
inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

} // namespace quorvane::studies
