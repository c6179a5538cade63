// The chart workspace's computations: Heikin-Ashi bars, climax tiers from the RSI of the
// cumulative delta, swing highs and lows, and the volume clusters found at those swings.
#pragma once

#include "quorvane/engine/chart_json.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quorvane_engine_core::chart_v2::algorithms {

struct HaBar {
    std::int64_t time = 0;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
    double buy_volume = 0;
    double sell_volume = 0;
};

enum class SwingKind : std::uint8_t { High, Low };

struct SwingPoint {
    std::size_t bar_index = 0;
    double price = 0;
    SwingKind kind = SwingKind::High;
};

struct Cluster {
    std::size_t bar_index = 0;
    std::int64_t tick = 0;
    double buy_volume = 0;
    double sell_volume = 0;
};

namespace heikin_ashi {
std::vector<HaBar> to_heikin_ashi(const CandleBar* bars, std::size_t count);
}

namespace climax {
inline constexpr std::size_t kRsiPeriod = 30;
std::vector<double> cumulative_delta_close(const CandleBar* bars, std::size_t count);
std::vector<std::optional<double>> compute_rsi_on_series(const double* values, std::size_t count, std::size_t period);
// Class 0-2: RSI above 70/75/80; 3-5: below 30/25/20.
std::optional<std::uint8_t> class_of_rsi(double rsi) noexcept;
std::vector<std::optional<std::uint8_t>> classify(const CandleBar* bars, std::size_t count);
} // namespace climax

namespace swing {
std::vector<SwingPoint> detect_swings(const double* highs, std::size_t high_count, const double* lows,
                                      std::size_t low_count, std::size_t lookback);
}

namespace clusters {
inline constexpr std::size_t kLookback = 15;
inline constexpr double kMinVolume = 20.0;
// The level a cluster at a swing of its bar takes: the largest buy + sell volume in list order,
// the last of equal totals winning and a NaN total never replacing; null without levels.
const LevelVolume* heaviest_level(const BarLevels& levels);
std::vector<Cluster> detect_at_swings(const FootprintData& footprint, const double* highs, std::size_t high_count,
                                      const double* lows, std::size_t low_count, std::size_t lookback,
                                      double min_volume);
} // namespace clusters

} // namespace quorvane_engine_core::chart_v2::algorithms
