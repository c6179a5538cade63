// Higher-timeframe bars: the chart's bars grouped by a whole multiple, planned once,
// refused with a plain reason when impossible, and tagged so that every chart bar knows the
// last higher-timeframe bar that had closed before it.
#pragma once

#include "studies/StudyTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvane::studies {

inline constexpr size_t kNoHtfBar = static_cast<size_t>(-1);

struct HtfPlan {
    int32_t multiple = 0;
    int64_t baseStep = 0;
    int64_t htfStep = 0;
    int64_t firstBucket = 0;
    bool partialFirst = false;
    std::string error;

    bool operator==(const HtfPlan&) const = default;
};

struct HtfBars {
    std::vector<Bar> bars;
    int32_t multiple = 0;
    int64_t htfStep = 0;
    int64_t baseStep = 0;
    int32_t baseIntervalSec = 0;
    bool lastComplete = false;
    bool partialFirst = false;
    double tickSize = 0.0;
    int32_t sessionHourUtc = 0;
    std::string error;
    std::vector<size_t> htfIndex;
    std::vector<size_t> closedIndex;
};

HtfPlan planHigherTimeframe(const BarSeries& series, int multiple, int64_t baseStep);
HtfBars resampleHigherTimeframe(const BarSeries& series, const HtfPlan& plan);
// Brings `bars`, a resampling of the same plan over a series whose bars before `fromBar`
// are unchanged, up to date with `series`; the result equals a fresh resampling.
void resampleHigherTimeframeFrom(const BarSeries& series, const HtfPlan& plan, size_t fromBar, HtfBars& bars);
int64_t inferBaseStepTime(const BarSeries& series);
std::string htfIntervalTag(const HtfBars& bars);

// The base step a computation uses for every plan: the series' interval in its time unit,
// else the step inferred from the bar times (0 when there is none).
int64_t seriesBaseStep(const BarSeries& series);

} // namespace quorvane::studies
