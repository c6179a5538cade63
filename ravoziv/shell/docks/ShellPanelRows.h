// The panels the shell makes itself (the latency monitor, the engine diagnostics, the voice dock's
// body) and the rows of the panels of the groups beneath the shell (sound, voice), which cannot
// reach the catalog from their own floors.
#pragma once

namespace quorvane {

class PanelCatalog;

// Adds the rows to the catalog; a row whose key is taken is left out.
void registerShellPanelRows(PanelCatalog& catalog);

} // namespace quorvane
