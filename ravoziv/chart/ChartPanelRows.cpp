// One row per panel: its slot, key, dock title and identity, where its dock goes first, how it
// is shown and its place in the workspace ledger. The dock's content is what the subsystem
// registers under the row's key (DockBuilders), else a placeholder.
#include "chart/ChartPanelRows.h"

#include "shell/PanelCatalog.h"

namespace quorvane {
// A named namespace: unity builds put the group's sources into one unit, where short aliases in
// an anonymous one would meet.
namespace chart_slot_panels {

using P = PanelPlace;
using S = PanelShow;

constexpr SlotPanelRow kRows[] = {
    {"onAddObjectTreePanel", "objectTree", nullptr, "Object Tree", "object-tree-panel", P::Right, P::Right, nullptr,
     nullptr, S::Surface, 5, false, nullptr},
    {"onAddMultiChartPanel", "multiChart", nullptr, "Quad Chart", "multi-chart-panel", P::Centre, P::Right, nullptr,
     nullptr, S::Plain, 37, false, nullptr},
    {"onAddChartGridPanel", "chartGrid", nullptr, "Chart Grid", "chartGrid", P::Anchor, P::Centre, "chartCanvas",
     nullptr, S::Plain, 103, true, nullptr},
    {"onAddChartCanvasV3Panel", "chartCanvas", "chartV3", "Chart", "chartCanvasV3", P::BySurfacing, P::Right, nullptr,
     nullptr, S::Surface, 195, false, "chart"},
    {"onAddMacdPanel", "macd", "chartV3", nullptr, nullptr, P::ChartStudy, P::Right, nullptr, nullptr, S::Surface, 0,
     true, nullptr},
    {"onAddStochasticPanel", "stochastic", "chartV3", nullptr, nullptr, P::ChartStudy, P::Right, nullptr, nullptr,
     S::Surface, 0, true, nullptr},
};

} // namespace chart_slot_panels

void registerChartPanelRows(PanelCatalog& catalog) { catalog.addSlotPanels(chart_slot_panels::kRows); }

} // namespace quorvane
