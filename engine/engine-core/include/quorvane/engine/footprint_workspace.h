// The footprint workspace's per-bar computation: levels rounded to the tick grid, merged per
// tick in ascending price order, and the bar's point of control.
#pragma once

#include "quorvane/engine/chart_json.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvane_engine_core::footprint_v2 {

struct FootprintRow {
    std::int64_t tick = 0;
    double buy_volume = 0;
    double sell_volume = 0;
    std::uint32_t trade_count = 0; // saturates at the 32-bit maximum
};

// Rows of one bar, ascending by tick, one per distinct tick; each tick's volumes are summed
// in the levels' JSON order. `scratch` is reused between bars.
void merge_levels(const chart_v2::ChartJsonLevel* levels, std::size_t count, double tick_size,
                  std::vector<FootprintRow>& out, std::vector<std::pair<std::int64_t, std::uint32_t>>& scratch);

// Index of the first row with the strictly greatest positive buy + sell total; 0 when none.
std::uint32_t point_of_control(const FootprintRow* rows, std::size_t count) noexcept;

} // namespace quorvane_engine_core::footprint_v2
