// The options and gamma panels: the chain, greeks, strategy builder, volatility surfaces and cone,
// and the gamma profile beside the chart.
#pragma once

namespace quorvane {

class PanelCatalog;

// Adds the rows to the catalog; a row whose key is taken is left out.
void registerOptionsPanelRows(PanelCatalog& catalog);

} // namespace quorvane
