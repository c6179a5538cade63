// The data, analysis and tool panels that each have a menu slot of the main window (the table-driven
// catalog panels register through buildPanelCatalog instead).
#pragma once

namespace quorvane {

class PanelCatalog;

// Adds the rows to the catalog; a row whose key is taken is left out.
void registerDataPanelRows(PanelCatalog& catalog);

} // namespace quorvane
