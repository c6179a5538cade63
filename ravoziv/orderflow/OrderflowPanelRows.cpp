// One row per panel: its opener, key, dock title and identity, where its dock goes first, how it
// is shown and its place in the workspace ledger. The dock's content is what the subsystem
// registers under the row's key (DockBuilders), else a placeholder.
#include "orderflow/OrderflowPanelRows.h"

#include "shell/PanelCatalog.h"

namespace quorvane {
// A named namespace: unity builds put the group's sources into one unit, where short aliases in
// an anonymous one would meet.
namespace orderflow_slot_panels {

using P = PanelPlace;
using S = PanelShow;

constexpr SlotPanelRow kRows[] = {
    {"onAddTpoV2Panel", "tpoV2", nullptr, "TPO", "tpo-v2-panel", P::Right, P::Right, nullptr, nullptr, S::Surface, 13,
     false, nullptr},
    {"onAddFootprintV2Panel", "footprintV2", nullptr, "Footprint", "footprint-v2-panel", P::Right, P::Right, nullptr,
     nullptr, S::Surface, 14, false, "footprint"},
    {"onAddDomV2Panel", "domV2", nullptr, "DOM", "dom-v2-panel", P::Right, P::Right, nullptr, nullptr, S::Surface, 22,
     false, "dom"},
    {"onAddOrderflowGaugePanel", "orderflowGauge", nullptr, "OF Gauge", "orderflow-gauge-panel", P::Bottom, P::Right,
     nullptr, nullptr, S::Surface, 69, false, nullptr},
};

} // namespace orderflow_slot_panels

void registerOrderflowPanelRows(PanelCatalog& catalog) { catalog.addSlotPanels(orderflow_slot_panels::kRows); }

} // namespace quorvane
