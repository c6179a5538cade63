// One row per panel: its opener, key, dock title and identity, where its dock goes first, how it
// is shown and its place in the workspace ledger. The sound lab's content is the builder that
// registerSound puts under the row's key.
#include "voicedesk/VoicedeskPanelRows.h"

#include "shell/PanelCatalog.h"

namespace quorvane {
// A named namespace: unity builds put the group's sources into one unit, where short aliases in
// an anonymous one would meet.
namespace voicedesk_slot_panels {

using P = PanelPlace;
using S = PanelShow;

constexpr SlotPanelRow kRows[] = {
    {"onAddSoundLabPanel", "soundLab", nullptr, "Sound Lab", "sound-lab-panel", P::Right, P::Right, nullptr, nullptr,
     S::Surface, 1, false, nullptr},
};

} // namespace voicedesk_slot_panels

void registerVoicedeskPanelRows(PanelCatalog& catalog) { catalog.addSlotPanels(voicedesk_slot_panels::kRows); }

} // namespace quorvane
