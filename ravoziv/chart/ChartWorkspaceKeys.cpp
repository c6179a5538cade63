/*
 * Hands the workspace session a contributor that copies the primary chart's settings into the map
 * it is given. The lambda captures nothing: it finds the chart through the window's registry each
 * time it runs and reads the series, view layout, compare layer and studies as they stand then.
 */
#include "chart/ChartWorkspaceKeys.h"
#include "chart/CompareLayer.h"
#include "chart/ChartLayerList.h"

#include <QMap>
#include <QVariant>

#include "chart/ChartParts.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"
#include "chart/ChartStudies.h"
#include "chart/ChartDock.h"
#include "shell/ShellHost.h"
#include "shell/workspace/WorkspaceSession.h"

namespace quorvane {

void registerChartWorkspaceKeys(AppCore& core) {
    addWorkspaceContributor(core, QStringLiteral("chartV3"), [](const ShellHost& window, QMap<QString, QVariant>& map) {
        // Without a primary chart its keys stay out of the map, so the stored ones survive.
        const auto* registry = window.findChild<PrimaryChartRegistry*>(QString(), Qt::FindDirectChildrenOnly);
        const ChartParts* chart = registry ? partsOf(registry->primary()) : nullptr;
        if (!chart)
            return;
        map.insert(QStringLiteral("chartV3/timeframe"), chart->timeframe());
        // Stored as a number, like the scale mode below, so renumbering the values behind either
        // one would change what already saved desks mean.
        map.insert(QStringLiteral("chartV3/candleStyle"), int(chart->series().candleStyle()));
        map.insert(QStringLiteral("chartV3/scaleMode"), int(chart->view().layout().priceScaleMode));
        map.insert(QStringLiteral("chartV3/scaleInvert"), chart->view().layout().priceScaleInverted);
        map.insert(QStringLiteral("chartV3/compareSymbol"), chart->layers().get<CompareLayer>().symbol());
        map.insert(QStringLiteral("chartV3/compareSpread"), chart->layers().get<CompareLayer>().spreadEnabled());
        map.insert(QStringLiteral("studies/chartV3"), chart->studies().serializeStudies());
    });
}

} // namespace quorvane
