// Market profiles of the most recent trading sessions: session grouping by trading hours with
// the US and European daylight-saving rules, coarsening of the price grid for the display
// height, and per session a volume profile, a TPO profile and the initial balance.
#pragma once

#include "quorvane/engine/chart_json.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvane_engine_core::tpo_v2 {

using chart_v2::CandleBar;
using chart_v2::FootprintData;

inline constexpr std::int64_t kSubPeriodSec = 1800;
inline constexpr std::int64_t kInitialBalanceSec = 3600;
inline constexpr std::uint32_t kMaxPeriods = 52;
inline constexpr double kValueAreaFraction = 0.7;
inline constexpr std::uint32_t kMaxSessions = 8;
inline constexpr std::uint32_t kMaxAggregation = 32;
inline constexpr std::int64_t kSecondsPerDay = 86400;
// Guards against malformed bars (an absurd or infinite high-low range): one bar may span at
// most this many TPO rows, and one session's TPO profile at most kMaxTpoRowsPerSession.
inline constexpr std::uint64_t kMaxTpoRowsPerBar = 100000;
inline constexpr std::uint64_t kMaxTpoRowsPerSession = 250000;

enum class SessionRule : std::uint8_t { UsRegular, European, RoundTheClock };

struct SessionWindow {
    std::int64_t day = 0;
    std::size_t start = 0;
    std::size_t end = 0; // one past the last bar
};

namespace session_grouper {
bool is_edt(std::int64_t time) noexcept;
bool is_eu_cest(std::int64_t time) noexcept;
bool classify_bar(std::int64_t time, SessionRule rule) noexcept;
std::vector<SessionWindow> detect_sessions(const std::int64_t* times, std::size_t count, SessionRule rule);
} // namespace session_grouper

namespace aggregator {
std::uint32_t compute_aggregation_multiplier(double tick_size, double range, float target_height_px,
                                             float min_row_px) noexcept;
FootprintData aggregate_footprint(const FootprintData& footprint, std::uint32_t multiplier);
} // namespace aggregator

enum class VolumeSide : std::uint8_t { Buy, Sell, None };

// Volumes are kept as doubles so that fractional sizes (crypto) add up instead of each level
// being rounded away; the C rows round the sums to whole units when they are laid out.
struct VapRow {
    std::int64_t price_ticks = 0;
    double volume = 0;
    double sell_volume = 0;
    double buy_volume = 0;
};

struct VapBar {
    std::vector<VapRow> rows; // ascending by price ticks, one per tick
    void add_volume(std::int64_t price_ticks, double volume, VolumeSide side);

private:
    std::size_t hint_ = 0; // row of the previous call: levels mostly come in price order
};

struct TpoRow {
    std::int64_t price_ticks = 0;
    std::uint64_t period_mask = 0;
    std::uint32_t tpo_count = 0;
    bool single_print = false;
};

// Value area grown from the point of control until it holds `target`; returns {low, high}.
struct ValueArea {
    std::size_t low = 0;
    std::size_t high = 0;
};
ValueArea grow_value_area(const double* values, std::size_t count, std::size_t poc, double target) noexcept;

// A non-empty text tells the caller to fail the whole computation (a guard was hit).
using BuildError = std::string;

struct TpoProfile {
    std::vector<TpoRow> rows;
    std::uint32_t period_count = 0;
    std::size_t poc_index = 0;
    std::size_t val_index = 0;
    std::size_t vah_index = 0;
    std::uint32_t max_tpo_count = 0;

    static std::optional<TpoProfile> build(const CandleBar* bars, std::size_t count, std::int64_t sub_period,
                                           double tick_size, BuildError* error = nullptr);
};

struct SessionProfile {
    std::optional<double> tpo_poc_price;
    std::optional<double> tpo_vah_price;
    std::optional<double> tpo_val_price;
    std::optional<double> ib_high;
    std::optional<double> ib_low;
    VapBar vap;
    std::optional<TpoProfile> tpo;
    std::size_t poc_index = 0;
    std::size_t val_index = 0;
    std::size_t vah_index = 0;
    double poc_price = 0;
    double vah_price = 0;
    double val_price = 0;
    double low = 0;
    double high = 0;
    double total_volume = 0;
    double max_row_volume = 0;
    std::int64_t day = 0;
    std::uint32_t active_period_count = 0;
    double row_height = 0;

    static std::optional<SessionProfile> build(const std::vector<CandleBar>& bars, const FootprintData& footprint,
                                               const SessionWindow& window, double tick_size,
                                               BuildError* error = nullptr);
    static std::optional<SessionProfile> build_with_subperiod(const std::vector<CandleBar>& bars,
                                                              const FootprintData& footprint,
                                                              const SessionWindow& window, std::int64_t sub_period,
                                                              double tick_size, BuildError* error = nullptr);
};

struct PipelineResult {
    std::vector<SessionProfile> profiles; // oldest first
    std::uint32_t multiplier = 1;
    double row_height = 0;
    BuildError error; // non-empty: the computation must fail with this text
};

PipelineResult run_pipeline(const std::vector<CandleBar>& bars, const FootprintData& footprint,
                            std::uint32_t num_sessions, SessionRule rule, float target_height_px, float min_row_px);

// Whole units for the C rows: rounded half away from zero; negative or NaN give 0, values
// beyond the range the maximum.
std::uint64_t to_u64_units(double v) noexcept;

} // namespace quorvane_engine_core::tpo_v2
