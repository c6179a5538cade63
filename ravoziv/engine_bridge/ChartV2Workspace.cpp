// ChartV2Workspace: input checks and one engine call; the base owns the result.
#include "engine_bridge/ChartV2Workspace.h"

#include "engine_bridge/EngineError.h"

namespace quorvane {

namespace {

constexpr const char* kChartWhere = "ChartV2Workspace::computeFromJson";

} // namespace

ChartV2Workspace ChartV2Workspace::computeFromJson(const QString& symbol, const QByteArray& chartJson,
                                                   double tickSize) {
    requireTickSize(kChartWhere, tickSize);
    const QByteArray sym = requireSymbol(kChartWhere, symbol);
    requireJson(kChartWhere, chartJson, "chart");
    ChartV2Workspace w;
    w.adopt(quorvane_chart_v2_compute_workspace_from_json(sym.constData(), chartJson.constData(), tickSize),
            kChartWhere);
    return w;
}

QString ChartV2Workspace::symbol() const { return record() ? QString::fromUtf8(record()->symbol) : QString(); }

std::span<const QuorvaneChartV2HaBar> ChartV2Workspace::bars() const noexcept {
    return record() ? engineRows(record()->bars, record()->bar_count) : std::span<const QuorvaneChartV2HaBar>();
}

std::span<const QuorvaneChartV2Cluster> ChartV2Workspace::clusters() const noexcept {
    return record() ? engineRows(record()->clusters, record()->cluster_count)
                    : std::span<const QuorvaneChartV2Cluster>();
}

} // namespace quorvane
