// The start every window that relates two symbols day by day shares: each leg's recent bars
// from the engine, their closes paired by UTC day, how much of the two histories the pairing
// covered, and the last points kept. Qt-free: the bars come through a reader, so the windows
// read the engine and the tests and benchmarks hand in bars of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "market/PairedSeries.h"
#include "quorvane_engine.h"

namespace quorvane {

class EngineHandle;

// At most `count` recent bars of the series held under `id`, oldest first (empty when none are
// held); nothing when the engine refused the read.
using RecentBarsRead = std::function<std::optional<std::vector<QuorvaneBar>>(std::size_t count, std::uint64_t id)>;
// The engine's getRecentBars, an engine refusal turned into nothing.
RecentBarsRead recentBarsOf(EngineHandle& engine);

struct DailyLegsRequest {
    std::uint64_t legA = 0; // engine series ids
    std::uint64_t legB = 0;
    std::size_t barsPerLeg = 8192;
    double minCoverage = 0.9;
    std::size_t keepLast = 100; // 0 keeps every point
    // A day on which either leg closed at or below zero is a bad print, not a price: it leaves
    // both legs (before the last points are kept) and is counted, so no fit takes a log or a
    // ratio of it.
    bool dropNonPositive = false;
};

enum class DailyLegsOutcome {
    Paired,    // covered well enough; `pairs` holds the kept points
    Refused,   // the engine refused a leg's read
    Uncovered, // no pairing at all, or the coverage stayed below the minimum
};

struct DailyLegs {
    DailyLegsOutcome outcome = DailyLegsOutcome::Uncovered;
    double coverage = 0.0;
    PairedSeries pairs;    // empty unless Paired
    std::size_t barsA = 0; // bars each leg's read returned, so an empty leg is told from no overlap
    std::size_t barsB = 0;
    std::size_t dropped = 0; // paired days left out for a close at or below zero
};

// (time in seconds, close) of each bar; a millisecond stamp is brought to seconds first, so a
// day key never comes from a millisecond count.
std::vector<TimedValue> closeSamples(const std::vector<QuorvaneBar>& bars);
// matched / (matched + the smaller unmatched count); 0 when that sum is 0.
double pairCoverage(const PairedSeries& series);
// Removes the days on which either value is at or below zero (or not a number); returns how
// many left. The counters stay those of the whole pairing.
std::size_t dropNonPositiveDays(PairedSeries& series);
// Reads both legs, pairs their closes on the day grid and keeps the last points when the
// coverage reaches the minimum. How many points the caller then needs is the caller's rule.
DailyLegs pairDailyLegs(const RecentBarsRead& read, const DailyLegsRequest& request);

} // namespace quorvane
