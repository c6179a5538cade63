// Footprint rows of one bar against a plain ordered-map reference: short and long level
// lists, in any order, merge on the tick grid with the JSON summation order kept.
#include "quorvane/engine/footprint_workspace.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace cv2 = quorvane_engine_core::chart_v2;
namespace fv2 = quorvane_engine_core::footprint_v2;

namespace {

std::vector<fv2::FootprintRow> reference(const std::vector<cv2::ChartJsonLevel>& levels, double tick) {
    std::map<std::int64_t, fv2::FootprintRow> m;
    for (const auto& l : levels) {
        auto& r = m[cv2::price_to_tick(l.p, tick)];
        r.tick = cv2::price_to_tick(l.p, tick);
        r.buy_volume += l.bv;
        r.sell_volume += l.sv;
        const std::uint64_t tc = std::uint64_t(r.trade_count) + l.tc;
        r.trade_count = tc > 4294967295u ? 4294967295u : std::uint32_t(tc);
    }
    std::vector<fv2::FootprintRow> out;
    for (const auto& [k, r] : m)
        out.push_back(r);
    return out;
}

TEST(FootprintRows, MatchAnOrderedMapForAnyOrderAndLength) {
    for (std::size_t n : {1u, 2u, 7u, 32u, 33u, 200u}) {
        std::vector<cv2::ChartJsonLevel> levels;
        unsigned seed = 7 * unsigned(n);
        for (std::size_t i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Few distinct ticks so that merging happens; fractional sizes keep the order visible.
            levels.push_back({100 + ((seed >> 16) % 9) * 0.25 + 0.01, 0.1 * double(i % 5), 0.3, std::uint32_t(i)});
        }
        std::vector<fv2::FootprintRow> rows;
        std::vector<std::pair<std::int64_t, std::uint32_t>> scratch;
        fv2::merge_levels(levels.data(), levels.size(), 0.25, rows, scratch);
        const auto ref = reference(levels, 0.25);
        ASSERT_EQ(rows.size(), ref.size()) << n;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].tick, ref[i].tick);
            EXPECT_EQ(rows[i].buy_volume, ref[i].buy_volume); // bit-exact: same summation order
            EXPECT_EQ(rows[i].sell_volume, ref[i].sell_volume);
            EXPECT_EQ(rows[i].trade_count, ref[i].trade_count);
        }
    }
}

TEST(FootprintRows, PointOfControlTable) {
    struct Row {
        std::vector<double> totals;
        std::uint32_t poc;
    } rows[] = {{{5, 9, 9}, 1}, {{0, 0}, 0}, {{}, 0}, {{1, 2, 3}, 2}, {{-1, -2}, 0}};
    for (const Row& r : rows) {
        std::vector<fv2::FootprintRow> fr;
        for (double t : r.totals)
            fr.push_back({0, t, 0, 0});
        EXPECT_EQ(fv2::point_of_control(fr.data(), fr.size()), r.poc);
    }
}

} // namespace
