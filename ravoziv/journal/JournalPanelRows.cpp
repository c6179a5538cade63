// One row per panel: its opener, key, dock title and identity, where its dock goes first, how it
// is shown and its place in the workspace ledger. The dock's content is what the subsystem
// registers under the row's key (DockBuilders), else a placeholder.
#include "journal/JournalPanelRows.h"

#include "shell/PanelCatalog.h"

namespace quorvane {
// A named namespace: unity builds put the group's sources into one unit, where short aliases in
// an anonymous one would meet.
namespace journal_slot_panels {

using P = PanelPlace;
using S = PanelShow;

constexpr SlotPanelRow kRows[] = {
    {"onAddJournalPanel", "journal", nullptr, "Journal Board", "journal-board-panel", P::Bottom, P::Right, nullptr,
     nullptr, S::Surface, 9, false, nullptr},
    {"onAddTradeGalleryPanel", "tradeGallery", nullptr, "Trade Gallery", "trade-gallery-panel", P::BesideJournal,
     P::Right, nullptr, nullptr, S::Surface, 11, false, nullptr},
    {"onAddPlaybookPanel", "playbook", nullptr, "Playbook Tree", "playbook-tree-panel", P::Centre, P::Right, nullptr,
     nullptr, S::Surface, 12, false, nullptr},
    {"onAddAlertsPanel", "alerts", nullptr, "Alerts", "alerts-panel", P::Anchor, P::Bottom, "positions", nullptr,
     S::Surface, 15, true, nullptr},
};

} // namespace journal_slot_panels

void registerJournalPanelRows(PanelCatalog& catalog) { catalog.addSlotPanels(journal_slot_panels::kRows); }

} // namespace quorvane
