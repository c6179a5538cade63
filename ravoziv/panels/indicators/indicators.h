// The technical indicators of the indicator windows, computed from the engine's bars alone:
// no Qt, no painting, so that an outside reference can check every number. Each function
// takes the bars oldest first and returns whole series as long as the bar list (the
// Ichimoku lines 26 longer); values a bar cannot have yet keep the series' neutral value.
#pragma once

#include "quorvane_engine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvane::indicators {

using Bars = std::vector<QuorvaneBar>;
using Series = std::vector<double>;

// Closes of the bars, oldest first.
Series closesOf(const Bars& bars);

// Wilder's true range of bar i against the close before it (i >= 1).
double trueRange(const Bars& bars, std::size_t i);

// Highest high and lowest low of bars first..last (both included).
struct Extremes {
    double high = -1e30;
    double low = 1e30;
};
Extremes extremes(const Bars& bars, std::size_t first, std::size_t last);

// ---- Donchian channel ----
struct Donchian {
    Series upper, lower, middle, exitUpper, exitLower;
};
Donchian donchian(const Bars& bars, int entry, int exit);
enum class DonchianState { LongBreakout, ShortBreakout, TrailCeiling, TrailFloor, Inside, NoRange };
// The state of the last bar; the trail rules are skipped while the exit channel is empty. An
// entry channel without width (every bar at one price, a halted or untraded symbol) is no range:
// its close sits on both edges and would read as a breakout.
DonchianState donchianState(const Bars& bars, const Donchian& d, int exit);

// A span of prices too narrow to scale on or to break out of: under a millionth of a point, and
// for prices under one under a millionth of their own size (or no span at all).
bool flatSpan(double lo, double hi);
const char* donchianWord(DonchianState s);

// ---- Squeeze (Bollinger inside Keltner) ----
struct Squeeze {
    Series ema, atr, bbUpper, bbLower, kcUpper, kcLower, momentum;
    std::vector<bool> on;
};
Squeeze squeeze(const Bars& bars, int period);
// Consecutive squeeze bars counted back from the last one.
int squeezeRun(const Squeeze& s);

// ---- Ichimoku (9, 26, 52, displacement 26); NaN marks a missing value ----
inline constexpr int kIchimokuShift = 26;
struct Ichimoku {
    Series tenkan, kijun, spanA, spanB, chikou; // each bars + 26 long
};
Ichimoku ichimoku(const Bars& bars);
enum class IchimokuState { StrongBull, StrongBear, AboveCloud, BelowCloud, InCloud };
IchimokuState ichimokuState(const Bars& bars, const Ichimoku& k);
const char* ichimokuWord(IchimokuState s);

// ---- Choppiness index (neutral 50) ----
Series choppiness(const Bars& bars, int period);
const char* choppinessRegime(double value);

// ---- Support and resistance levels from clustered swing pivots ----
struct SrPivot {
    double price = 0;
    int bar = 0;
    bool high = false;
};
struct SrLevel {
    double price = 0;
    int touches = 0;
    int lastTouch = 0;
    bool support = false;
};
enum class SrOutcome { Levels, NotEnoughBars, NoPivots, NoMultiTouch };
struct SrResult {
    SrOutcome outcome = SrOutcome::NotEnoughBars;
    std::vector<SrLevel> levels; // at most 10, highest price first
    double atr = 0, band = 0, lastClose = 0;
    int needed = 0; // 4k + 14
};
int srMinimumBars(int pivotStrength);
// Wilder ATR(period) at the last bar: the mean of TR[1..period], then smoothed.
double wilderAtrLast(const Bars& bars, int period);
std::vector<SrPivot> srPivots(const Bars& bars, int k);
// Pivots grouped from the lowest up, each group within `band` of its first (lowest) pivot, at
// its lower median; groups of one touch dropped, the ten with most touches (then the latest
// touch) kept, highest price first.
std::vector<SrLevel> srLevels(std::vector<SrPivot> pivots, double band, double lastClose);
// The band is ATR x `bandMultiplier`, never under `bandFloor`: 0.0001 keeps a quiet share's pivots
// from each being a level of its own, and a finer price (a coin under a cent, the yen future)
// passes its own tick, since 0.0001 there spans the whole range and folds every pivot into one.
inline constexpr double kSrBandFloor = 0.0001;
SrResult supportResistance(const Bars& bars, int k, double bandMultiplier, double bandFloor = kSrBandFloor);

// ---- Pivot points ----
struct PivotLevel {
    std::string label;
    double price = 0;
};
struct PivotResult {
    std::vector<PivotLevel> levels;
    double pivot = 0, priorHigh = 0, priorLow = 0, close = 0;
};
enum class PivotMethod { Floor = 0, Camarilla = 1 };
PivotResult pivotPoints(const Bars& bars, PivotMethod method);

// ---- Fibonacci retracements of the last N bars' swing ----
inline constexpr double kFibRatios[7] = {0.0, 0.236, 0.382, 0.5, 0.618, 0.786, 1.0};
struct Fibonacci {
    double swingHigh = -1e30, swingLow = 1e30;
    int swingHighIndex = 0, swingLowIndex = 0;
    bool uptrend = false;
    Series prices; // one per ratio, in table order
};
Fibonacci fibonacci(const Bars& bars, int lookback);

// ---- Volume flow: cumulative delta and on-balance volume ----
enum class Divergence { None, Bearish, Bullish, InLine };
// Recent 20 bars against the 20 before them; None below 60 bars.
Divergence divergence(const Series& price, const Series& flow);
struct Cvd {
    Series delta, cumulative;
    bool hasSplit = false; // some bar carries a buy and sell split
};
Cvd cumulativeVolumeDelta(const Bars& bars);
Series onBalanceVolume(const Bars& bars);

// ---- Williams %R (neutral 0, -50 on a flat window) ----
Series williamsR(const Bars& bars, int period);
const char* williamsZone(double value);

// ---- Anchored VWAP ----
struct Avwap {
    int anchorBar = 0;
    Series vwap, upper1, lower1, upper2, lower2;
};
Avwap anchoredVwap(const Bars& bars, int anchor);
// z of the last close against its band (0 when the band is flat).
double avwapZ(const Bars& bars, const Avwap& a);

// ---- Swing structure and double tops / bottoms ----
enum SwingLabel : int { HH = 0, HL = 1, LH = 2, LL = 3 };
struct SwingPivot {
    int bar = 0;
    double price = 0;
    bool isHigh = false;
    int label = 0;
};
struct DoublePattern {
    int barA = 0, barB = 0;
    double priceA = 0, priceB = 0;
    bool isTop = false;
};
struct Structure {
    std::vector<SwingPivot> pivots;
    std::vector<DoublePattern> patterns;
};
Structure swingStructure(const Bars& bars, int pivotLen, double proxPct, int windowBars);
enum class Trend { Up, Down, Ranging };
Trend structureTrend(const std::vector<SwingPivot>& pivots);
const char* swingLabelText(int label);

} // namespace quorvane::indicators
