// The chart history document shared by the chart, footprint and TPO workspaces: its JSON
// records, and the engine records built from it (candles and per-price footprint levels).
#pragma once

#include "quorvane/engine/json_reader.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvane_engine_core::chart_v2 {

struct ChartJsonLevel {
    double p = 0;
    double bv = 0;
    double sv = 0;
    std::uint32_t tc = 0;
};

struct ChartJsonBar {
    std::int64_t time = 0;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
    double buy_volume = 0;
    double sell_volume = 0;
    std::vector<ChartJsonLevel> levels;
};

struct ChartJsonRoot {
    std::optional<std::string> symbol; // read and ignored: the caller names the symbol
    std::vector<ChartJsonBar> ohlc;
};

const json::RecordDesc& json_record(ChartJsonLevel*);
const json::RecordDesc& json_record(ChartJsonBar*);
const json::RecordDesc& json_record(ChartJsonRoot*);

struct CandleBar {
    std::int64_t time = 0;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
    double buy_volume = 0;
    double sell_volume = 0;
};

struct LevelVolume {
    std::int64_t tick = 0;
    double buy_volume = 0;
    double sell_volume = 0;
    std::uint32_t trade_count = 0;
};

using BarLevels = std::vector<LevelVolume>;

struct FootprintData {
    std::vector<BarLevels> bars; // one per candle, same order
    double tick_size = 0;
};

// price / tick rounded half away from zero; saturates beyond the 64-bit range, NaN gives 0.
std::int64_t price_to_tick(double price, double tick_size) noexcept;
// Same rounding and saturation for any quotient.
std::int64_t round_to_i64(double value) noexcept;

std::vector<CandleBar> candles_of(const std::vector<ChartJsonBar>& bars);
FootprintData footprint_of(const std::vector<ChartJsonBar>& bars, double tick_size);

// Maximum and minimum where a NaN operand never wins: the other operand is returned, since
// service data occasionally carries NaN prices or volumes.
inline double max_ignoring_nan(double a, double b) noexcept {
    if (std::isnan(a))
        return b;
    if (std::isnan(b))
        return a;
    return a < b ? b : a;
}
inline double min_ignoring_nan(double a, double b) noexcept {
    if (std::isnan(a))
        return b;
    if (std::isnan(b))
        return a;
    return b < a ? b : a;
}

// A tick size the grid can be built on: finite and greater than zero. NaN or infinity would
// give NaN prices on every row, so they are refused like zero.
inline bool usable_tick_size(double t) noexcept { return t > 0 && t <= 1.7976931348623157e308; }

} // namespace quorvane_engine_core::chart_v2
