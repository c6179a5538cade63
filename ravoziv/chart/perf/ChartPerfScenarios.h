// The chart's self-measuring script: with QUORVANE_PERF_SCENARIO set, the first chart of the
// process drives itself through fixed synthetic input and prints one summary line per
// scenario. The pieces that do not need a chart are here so they can be checked on their own.
#pragma once

#include <QString>

#include <cstdint>

namespace quorvane {

struct ChartFrameStats;

struct PerfScenarioCounters {
    uint64_t updates = 0;   // frames the tick asked for
    uint64_t idleTicks = 0; // ticks that found nothing to do
};

// The scenario names in the order the script runs them.
inline constexpr const char* kPerfScenarioNames[] = {
    "idle",      "crosshair", "wheel_zoom", "ctrl_wheel_price_zoom", "price_gutter_drag", "pan_drag", "resize_drag",
    "tick_storm", "tick_storm_position"};

// "QUORVANE_PERF scenario=... fps=..." for one scenario of nominal `durationMs` and `events`
// inputs, at most 767 characters.
QString perfScenarioLine(const char* name, int64_t durationMs, uint64_t events, const ChartFrameStats& stats,
                         PerfScenarioCounters counters);
// The value of QUORVANE_PERF_SCENARIO names an output file when it holds a slash or a backslash.
QString perfScenarioOutputPath(const QString& value);
// Writes a line to the standard error stream, the log and, when `path` is not empty, appends
// it to that file (a file that cannot be opened is skipped).
void perfScenarioEmit(const QString& line, const QString& path, bool warn = false, bool toFile = true);

// The run-once flag of the process: true the first time only.
bool claimPerfScenarioRun();

} // namespace quorvane
