// The chart frame's draw passes in the order a frame paints them: the composition (grid, heat
// layer, chart layer), the always-fresh passes of the scene tail, and the timing overlay on top.
// The host calls each pass at its place and, after it, the layers listed for that pass, so a
// layer's position in the frame is its pass and never the order it was added in.
#pragma once

#include <cstdint>
#include <span>

namespace quorvane {

enum class ChartPass : uint8_t {
    Grid,
    HeatLayer,
    ChartLayer,
    FormingCandle,
    FormingStudySegments,
    PaperTrading,
    GhostFills,
    GhostEvents,
    FilingEvents,
    TradeOverlay,
    Levels,
    GammaLaneCaption,
    GammaTopDiamonds,
    GammaMagnetChevrons,
    GexLevels,
    SessionStats,
    PriceLimits,
    CompareOverlay,
    EconFlags,
    TapeAhead,
    StudyPanes,
    CompareSpreadPane,
    AxisSpine,
    Chrome,
    DynamicOverlay,
    StudyLegends,
    PerfHud,
};

struct ChartPassRow {
    ChartPass pass;
    const char* name; // the pass's name in logs and test output
};

// Every pass once, in painting order.
std::span<const ChartPassRow> chartPassOrder();
// The pass's position in `chartPassOrder`.
int chartPassRank(ChartPass pass);
const char* chartPassName(ChartPass pass);

} // namespace quorvane
