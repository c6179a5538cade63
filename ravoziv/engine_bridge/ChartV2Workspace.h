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
    // The workspace of the document `base` was computed from up to where its last bar begins,
    // followed by `chartJsonTail`, reading only the tail: what computeFromJson gives for the whole
    // document. Throws EngineError ("ChartV2Workspace::computeFromTail: ...") when base has no such
    // place, the tick size is not base's or the tail does not read as the rest of the document;
    // the caller then computes the whole one.
    static ChartV2Workspace computeFromTail(const ChartV2Workspace& base, const QString& symbol,
                                            const QByteArray& chartJsonTail, double tickSize);
    // Where the last bar of the document this was computed from begins, in bytes; 0 when unknown.
    qsizetype lastBarAt() const noexcept;

    const QuorvaneChartV2Workspace* raw() const noexcept { return record(); }

    QString symbol() const;
    double tickSize() const noexcept { return record() ? record()->tick_size : 0.0; }
    double priceMin() const noexcept { return record() ? record()->price_min : 0.0; }
    double priceMax() const noexcept { return record() ? record()->price_max : 0.0; }
    std::span<const QuorvaneChartV2HaBar> bars() const noexcept;
    std::span<const QuorvaneChartV2Cluster> clusters() const noexcept;
};

} // namespace quorvane
