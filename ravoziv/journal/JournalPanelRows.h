// The journal's panels: the journal board, the trade gallery, the playbook tree and the alerts.
#pragma once

namespace quorvane {

class PanelCatalog;

// Adds the rows to the catalog; a row whose key is taken is left out.
void registerJournalPanelRows(PanelCatalog& catalog);

} // namespace quorvane
