// Charts beside the primary one, each in its own dock and on its own symbol: recorded in the
// window's extra-panel list (so the workspace saves and restores them), fed the live trades and
// the depth of their own symbol, and closed for good when their dock closes.
#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace ads {
class CDockWidget;
}

namespace quorvane {

class AppCore;
class ChartParts;
class ShellHost;

// The key the window's "add another chart" slot and the workspace restore find the extra-chart
// builder under.
inline constexpr const char* kExtraChartBuilderKey = "chartV3extra";

// With the primary chart open, another chart for the symbol bus's symbol (ES when it has none),
// tabbed beside the primary chart; without it, the primary chart opens instead.
void onAddAnotherChartV3(ShellHost& window);
// Creates, places and shows one extra chart; the new dock.
ads::CDockWidget* addExtraChartV3(ShellHost& window);
// The new extra chart's dock, recorded but not placed. An empty object name gives
// "chartV3extra#n".
ads::CDockWidget* makeChartV3Instance(ShellHost& window, const QString& symbol, const QString& objectName);

// The window's chart panels: the primary chart first when it is open, then the extra charts in
// the order they were made.
QList<ChartParts*> windowCharts(ShellHost& window);

void registerExtraCharts(AppCore& core);

} // namespace quorvane
