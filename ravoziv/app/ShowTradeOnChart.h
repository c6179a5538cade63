// "Show this trade on Chart" from the journal: a trade of the charted symbol whose time the main
// chart has loaded is framed there with its fills and excursions; any other trade is taken off
// the chart (so no stale mark stays) and the trader is told why it is not shown.
#pragma once

#include <QtGlobal>

namespace quorvane {

class AppCore;
class ShellHost;

void registerShowTradeOnChart(AppCore& core);

// True when the trade is now shown on the main chart.
bool showTradeOnChart(ShellHost& window, qint64 tradeId);

} // namespace quorvane
