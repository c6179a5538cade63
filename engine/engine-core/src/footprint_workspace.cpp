// Footprint rows of one bar. A bar carries a handful of levels, so a stable insertion sort of
// (tick, position) pairs beats a node-based ordered map and keeps the JSON summation order.
#include "quorvane/engine/footprint_workspace.h"

#include <algorithm>
#include <limits>

namespace quorvane_engine_core::footprint_v2 {

// Turns the price levels of a bar into rows of ascending ticks, one per tick, and finds the row
// with the most volume. merge_levels() pairs each level with its tick and position, sorts the
// pairs if needed and sums neighbours that share a tick; point_of_control() scans such rows. Both
// vectors belong to the caller, so their storage can be reused.
void merge_levels(const chart_v2::ChartJsonLevel* levels, std::size_t count, double tick_size,
                  std::vector<FootprintRow>& out, std::vector<std::pair<std::int64_t, std::uint32_t>>& scratch) {
    out.clear();
    if (count == 0)
        return;
    scratch.resize(count);
    bool sorted = true;
    for (std::size_t i = 0; i < count; ++i) {
        scratch[i] = {chart_v2::price_to_tick(levels[i].p, tick_size), static_cast<std::uint32_t>(i)};
        if (i && scratch[i].first < scratch[i - 1].first)
            sorted = false;
    }
    if (!sorted) {
        if (count <= 32) {
            for (std::size_t i = 1; i < count; ++i) {
                const auto v = scratch[i];
                std::size_t j = i;
                // The strict comparison keeps equal ticks in input order, and with them the order
                // of the floating-point sums.
                for (; j > 0 && scratch[j - 1].first > v.first; --j)
                    scratch[j] = scratch[j - 1];
                scratch[j] = v;
            }
        } else {
            std::stable_sort(scratch.begin(), scratch.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        }
    }
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    for (const auto& [tick, idx] : scratch) {
        const chart_v2::ChartJsonLevel& l = levels[idx];
        // Equal ticks are neighbours by now: ticks 10, 10, 11 open two rows.
        if (out.empty() || out.back().tick != tick)
            out.push_back({tick, 0.0, 0.0, 0});
        FootprintRow& r = out.back();
        r.buy_volume += l.bv;
        r.sell_volume += l.sv;
        // The count stops at the maximum; testing against the remaining room avoids a sum that
        // wraps.
        r.trade_count = l.tc > kMax - r.trade_count ? kMax : r.trade_count + l.tc;
    }
}

// On a tie the lowest row wins. No rows, or rows without volume, also give 0.
std::uint32_t point_of_control(const FootprintRow* rows, std::size_t count) noexcept {
    double best = 0;
    std::uint32_t poc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = rows[i].buy_volume + rows[i].sell_volume;
        if (t > best) {
            best = t;
            poc = static_cast<std::uint32_t>(i);
        }
    }
    return poc;
}

} // namespace quorvane_engine_core::footprint_v2
