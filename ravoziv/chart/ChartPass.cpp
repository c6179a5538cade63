// The painting order of the chart frame's passes, one row per pass.
#include "chart/ChartPass.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorvane {
namespace {

// Keeps the passes in one table whose row order is the painting order, and inverts it at compile
// time into a rank per enum value. The rank lookup reads that inverse, and the name lookup goes
// through the rank back to the row. Moving a row therefore changes both the span handed out and
// the ranks.
constexpr std::array kPassOrder{
    ChartPassRow{ChartPass::Grid, "grid"},
    ChartPassRow{ChartPass::HeatLayer, "heat layer"},
    ChartPassRow{ChartPass::ChartLayer, "chart layer"},
    ChartPassRow{ChartPass::FormingCandle, "forming candle"},
    ChartPassRow{ChartPass::FormingStudySegments, "forming study segments"},
    ChartPassRow{ChartPass::PaperTrading, "paper trading"},
    ChartPassRow{ChartPass::GhostFills, "ghost fills"},
    ChartPassRow{ChartPass::GhostEvents, "ghost events"},
    ChartPassRow{ChartPass::FilingEvents, "filing events"},
    ChartPassRow{ChartPass::TradeOverlay, "trade overlay"},
    ChartPassRow{ChartPass::Levels, "levels"},
    ChartPassRow{ChartPass::GammaLaneCaption, "gamma lane caption"},
    ChartPassRow{ChartPass::GammaTopDiamonds, "gamma top diamonds"},
    ChartPassRow{ChartPass::GammaMagnetChevrons, "gamma magnet chevrons"},
    ChartPassRow{ChartPass::GexLevels, "gex levels"},
    ChartPassRow{ChartPass::SessionStats, "session stats"},
    ChartPassRow{ChartPass::PriceLimits, "price limits"},
    ChartPassRow{ChartPass::CompareOverlay, "compare overlay"},
    ChartPassRow{ChartPass::EconFlags, "econ flags"},
    ChartPassRow{ChartPass::TapeAhead, "tape ahead"},
    ChartPassRow{ChartPass::StudyPanes, "study panes"},
    ChartPassRow{ChartPass::CompareSpreadPane, "compare spread pane"},
    ChartPassRow{ChartPass::AxisSpine, "axis spine"},
    ChartPassRow{ChartPass::Chrome, "chrome"},
    ChartPassRow{ChartPass::DynamicOverlay, "dynamic overlay"},
    ChartPassRow{ChartPass::StudyLegends, "study legends"},
    ChartPassRow{ChartPass::PerfHud, "perf hud"},
};

// Each pass's place in the order, by the pass's value: the layer list asks it of every layer on
// every frame it paints, so it is looked up rather than searched for.
constexpr size_t kPassValues = 256;
// Sized for every value of the enum's uint8_t, so any ChartPass indexes in range. A value without
// a row keeps the row count, 27, which ranks it after the listed passes; Levels, the eleventh row,
// gets 10.
constexpr auto kRankOf = [] {
    std::array<uint8_t, kPassValues> ranks{};
    ranks.fill(uint8_t(kPassOrder.size()));
    // A slot is written only while it still holds the row count, so a pass listed twice would keep
    // its first place.
    for (size_t i = 0; i < kPassOrder.size(); ++i)
        if (ranks[size_t(kPassOrder[i].pass)] == kPassOrder.size())
            ranks[size_t(kPassOrder[i].pass)] = uint8_t(i);
    return ranks;
}();
// With 256 rows the fill value would wrap to 0 and unlisted passes would share the first row's
// rank.
static_assert(kPassOrder.size() < kPassValues);

} // namespace

std::span<const ChartPassRow> chartPassOrder() { return kPassOrder; }

int chartPassRank(ChartPass pass) { return kRankOf[size_t(pass)]; }

const char* chartPassName(ChartPass pass) {
    const int rank = chartPassRank(pass);
    // An unlisted pass yields an empty string, never null.
    return rank < int(kPassOrder.size()) ? kPassOrder[size_t(rank)].name : "";
}

} // namespace quorvane
