// The voice layer's panels: for now the sound lab.
#pragma once

namespace quorvane {

class PanelCatalog;

// Adds the rows to the catalog; a row whose key is taken is left out.
void registerVoicedeskPanelRows(PanelCatalog& catalog);

} // namespace quorvane
