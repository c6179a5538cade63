// One row per panel: its opener, key, dock title and identity, where its dock goes first, how it
// is shown and its place in the workspace ledger. The dock's content is what the subsystem
// registers under the row's key (DockBuilders), else a placeholder.
#include "options/OptionsPanelRows.h"

#include "shell/PanelCatalog.h"

namespace quorvane {
// A named namespace: unity builds put the group's sources into one unit, where short aliases in
// an anonymous one would meet.
namespace options_slot_panels {

using P = PanelPlace;
using S = PanelShow;

constexpr SlotPanelRow kRows[] = {
    {"onAddOptionsChainPanel", "optionsChain", nullptr, "Options Chain", "options-chain-panel", P::Right, P::Right,
     nullptr, nullptr, S::Surface, 8, false, nullptr},
    {"onAddGexProfilePanel", "gexProfile", nullptr, "Gamma Stream", "gex-profile-panel", P::RightOfChart, P::Right,
     nullptr, nullptr, S::Surface, 28, false, nullptr},
    {"onAddOptionsGreeksPanel", "optionsGreeks", nullptr, "Greeks", "options-greeks-panel", P::Anchor, P::Bottom,
     "optionsChain", nullptr, S::Surface, 29, true, nullptr},
    {"onAddStrategyBuilderPanel", "strategyBuilder", nullptr, "Strategy Builder", "strategy-builder-panel", P::Anchor,
     P::Centre, "optionsChain", nullptr, S::Surface, 31, true, nullptr},
    {"onAddVolSurfacePanel", "volSurface", nullptr, "Vol Surface", "vol-surface-panel", P::Anchor, P::Bottom,
     "optionsGreeks", nullptr, S::Surface, 32, true, nullptr},
    {"onAddVolConePanel", "volCone", nullptr, "Vol Cone", "vol-cone-panel", P::Anchor, P::Bottom, "optionsGreeks",
     nullptr, S::Surface, 38, true, nullptr},
    {"onAddVolSurface3DPanel", "volSurface3D", nullptr, "3D Vol Surface", "vol-surface-3d-panel", P::Anchor, P::Centre,
     "volSurface", nullptr, S::Surface, 58, true, nullptr},
};

} // namespace options_slot_panels

void registerOptionsPanelRows(PanelCatalog& catalog) { catalog.addSlotPanels(options_slot_panels::kRows); }

} // namespace quorvane
