// ChartV2Workspace: input checks and one engine call; the base owns the result.
#include "engine_bridge/ChartV2Workspace.h"

#include "engine_bridge/EngineError.h"

namespace quorvane {

namespace {

// Computes chart workspaces from a whole chart document or from an earlier workspace plus a new
// tail, and gives access to the result's rows. Both ways check tick size, symbol and JSON before
// the single engine call, then let the handle adopt the result. The two names here tell in an
// error which way failed.
constexpr const char* kChartWhere = "ChartV2Workspace::computeFromJson";
constexpr const char* kChartTailWhere = "ChartV2Workspace::computeFromTail";

} // namespace

ChartV2Workspace ChartV2Workspace::computeFromJson(const QString& symbol, const QByteArray& chartJson,
                                                   double tickSize) {
    requireTickSize(kChartWhere, tickSize);
    // Kept in a local because the engine call below gets a pointer into it.
    const QByteArray sym = requireSymbol(kChartWhere, symbol);
    requireJson(kChartWhere, chartJson, "chart");
    ChartV2Workspace w;
    w.adopt(quorvane_chart_v2_compute_workspace_from_json(sym.constData(), chartJson.constData(), tickSize),
            kChartWhere);
    return w;
}

ChartV2Workspace ChartV2Workspace::computeFromTail(const ChartV2Workspace& base, const QString& symbol,
                                                   const QByteArray& chartJsonTail, double tickSize) {
    requireTickSize(kChartTailWhere, tickSize);
    const QByteArray sym = requireSymbol(kChartTailWhere, symbol);
    requireJson(kChartTailWhere, chartJsonTail, "chart tail");
    ChartV2Workspace w;
    // The base is only lent to the call; the result goes into a separate handle, so the caller
    // still holds base if this throws.
    w.adopt(quorvane_chart_v2_compute_workspace_from_json_tail(base.record(), sym.constData(),
                                                               chartJsonTail.constData(), tickSize),
            kChartTailWhere);
    return w;
}

qsizetype ChartV2Workspace::lastBarAt() const noexcept {
    return qsizetype(quorvane_chart_v2_workspace_last_bar_at(record()));
}

// No length is passed, so the text is read up to its NUL.
QString ChartV2Workspace::symbol() const { return record() ? QString::fromUtf8(record()->symbol) : QString(); }

std::span<const QuorvaneChartV2HaBar> ChartV2Workspace::bars() const noexcept {
    // The span does not own the bars: it must not be used after this handle releases its result.
    return record() ? engineRows(record()->bars, record()->bar_count) : std::span<const QuorvaneChartV2HaBar>();
}

std::span<const QuorvaneChartV2Cluster> ChartV2Workspace::clusters() const noexcept {
    return record() ? engineRows(record()->clusters, record()->cluster_count)
                    : std::span<const QuorvaneChartV2Cluster>();
}

} // namespace quorvane
