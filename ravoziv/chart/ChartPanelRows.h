// The chart's own panels: the primary chart, the chart grid, the quad chart, the drawings' object
// tree, and the two indicator entries that add their study to the primary chart.
#pragma once

namespace quorvane {

class PanelCatalog;

// Adds the rows to the catalog; a row whose key is taken is left out.
void registerChartPanelRows(PanelCatalog& catalog);

} // namespace quorvane
