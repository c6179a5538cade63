// Helpers the built-in studies share: subgraph and level setup, period clamping, and
// the running states (windowed mean, seeded exponential average) they checkpoint.
#pragma once

#include "studies/StudyTypes.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quorvane::studies::kit {

inline void setLine(Subgraph& g, const char* name, SubgraphStyle style, uint32_t color, float width) {
    if (g.name != name)
        g.name = name;
    g.style = style;
    g.color = color;
    g.width = width;
    g.values2.clear();
}

// A band keeps its lower edge beside `values`: sized to the series, with the bars from
// `start` on reset to NaN like the upper edge, so a resumed pass keeps the earlier ones.
inline void setBand(Subgraph& g, const char* name, uint32_t color, float width, size_t count, size_t start) {
    if (g.name != name)
        g.name = name;
    g.style = SubgraphStyle::Band;
    g.color = color;
    g.width = width;
    g.values2.resize(count, kNoValue);
    std::fill(g.values2.begin() + std::ptrdiff_t(std::min(start, count)), g.values2.end(), kNoValue);
}

inline LevelLine level(double value, uint32_t color, bool dashed, const char* label) {
    return LevelLine{value, color, dashed, label};
}

inline int64_t atLeast(int64_t v, int64_t floor) { return std::max(v, floor); }

inline std::string withPeriod(const char* name, int64_t period) {
    return std::string(name) + "(" + std::to_string(period) + ")";
}

inline InputSpec intInput(const char* key, const char* label, int64_t def, double min, double max) {
    InputSpec s;
    s.key = key;
    s.label = label;
    s.defaultValue = InputValue::ofInt(def);
    s.min = min;
    s.max = max;
    s.step = 1;
    return s;
}

inline InputSpec boolInput(const char* key, const char* label, bool def) {
    InputSpec s;
    s.key = key;
    s.label = label;
    s.defaultValue = InputValue::ofBool(def);
    s.step = 1;
    return s;
}

inline InputSpec choiceInput(const char* key, const char* label, int64_t def, double min, double max,
                             std::vector<std::string> choices) {
    InputSpec s;
    s.key = key;
    s.label = label;
    s.defaultValue = InputValue::ofChoice(def);
    s.min = min;
    s.max = max;
    s.step = 1;
    s.choices = std::move(choices);
    return s;
}

inline InputSpec realInput(const char* key, const char* label, double def, double min, double max, double step) {
    InputSpec s;
    s.key = key;
    s.label = label;
    s.defaultValue = InputValue::ofReal(def);
    s.min = min;
    s.max = max;
    s.step = step;
    return s;
}

// The largest of the bar's range and its distances from the previous close; NaN when any
// of the three prices is missing.
inline double trueRange(const Bar& b, double prevClose) {
    const double range = b.high - b.low;
    const double up = std::fabs(b.high - prevClose);
    const double down = std::fabs(b.low - prevClose);
    if (std::isnan(range) || std::isnan(up) || std::isnan(down))
        return kNoValue;
    return std::max(range, std::max(up, down));
}

// Wilder's average true range: the mean of the first p true ranges, then
// atr = (atr * (p - 1) + tr) / p. Bar 0 has no true range. A bar whose true range is
// missing shows no value and leaves the average as it was, so one bad print does not
// blank the rest of the chart.
struct WilderAtr {
    bool hasPrev = false;
    double prevClose = 0.0;
    int64_t seen = 0;
    double sum = 0.0;
    double value = 0.0;

    double step(const Bar& b, int64_t p) {
        const double tr = hasPrev ? trueRange(b, prevClose) : kNoValue;
        hasPrev = true;
        prevClose = b.close;
        if (std::isnan(tr))
            return kNoValue;
        if (seen < p) {
            sum += tr;
            if (++seen < p)
                return kNoValue;
            value = sum / double(p);
            return value;
        }
        value = (value * double(p - 1) + tr) / double(p);
        return value;
    }
};

// Mean of the last p values, held as a running total of the finite members and a count of
// the NaN ones: a NaN blanks exactly the windows that contain it, and the mean resumes
// without drift once it has left.
struct SlidingMean {
    double sum = 0.0;
    int64_t nans = 0;

    // Adds `x` (the value at bar i) and drops `leaving` (the value at bar i - p, when
    // `hasLeaving`); returns the mean when the window is full and clean, else NaN.
    double step(double x, bool hasLeaving, double leaving, bool full, int64_t p) {
        if (std::isfinite(x))
            sum += x;
        else
            ++nans;
        if (hasLeaving) {
            if (std::isfinite(leaving))
                sum -= leaving;
            else
                --nans;
        }
        return (full && nans == 0) ? sum / double(p) : kNoValue;
    }
};

// An exponential average seeded with the simple mean of its first p inputs. `fused` folds
// the step into one fused multiply-add.
struct SeededEma {
    int64_t seen = 0;
    double sum = 0.0;
    double value = 0.0;

    double step(double x, int64_t p, bool fused) {
        if (seen < p) {
            sum += x;
            ++seen;
            if (seen < p)
                return kNoValue;
            value = sum / double(p);
            return value;
        }
        const double alpha = 2.0 / double(p + 1);
        value = fused ? std::fma(alpha, x - value, value) : value + alpha * (x - value);
        return value;
    }
};

} // namespace quorvane::studies::kit
