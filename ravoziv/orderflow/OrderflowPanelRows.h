// The order-flow panels: the depth ladder, the TPO and footprint windows and the order-flow gauge.
#pragma once

namespace quorvane {

class PanelCatalog;

// Adds the rows to the catalog; a row whose key is taken is left out.
void registerOrderflowPanelRows(PanelCatalog& catalog);

} // namespace quorvane
