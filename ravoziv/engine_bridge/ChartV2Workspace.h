// Application handle of a chart workspace: Heikin-Ashi bars, climax tiers and swing clusters
// computed by the engine from the chart history, read in place until released.
#pragma once

#include "engine_bridge/EngineResult.h"
#include "quorvane_engine.h"

#include <QByteArray>
#include <QString>

#include <span>

namespace quorvane {

class ChartV2Workspace : public EngineResult<QuorvaneChartV2Workspace, quorvane_chart_v2_free_workspace> {
public:
    // Throws EngineError (code 100, "ChartV2Workspace::computeFromJson: ...") on any failure.
    static ChartV2Workspace computeFromJson(const QString& symbol, const QByteArray& chartJson, double tickSize);

    const QuorvaneChartV2Workspace* raw() const noexcept { return record(); }

    QString symbol() const;
    double tickSize() const noexcept { return record() ? record()->tick_size : 0.0; }
    double priceMin() const noexcept { return record() ? record()->price_min : 0.0; }
    double priceMax() const noexcept { return record() ? record()->price_max : 0.0; }
    std::span<const QuorvaneChartV2HaBar> bars() const noexcept;
    std::span<const QuorvaneChartV2Cluster> clusters() const noexcept;
};

} // namespace quorvane
