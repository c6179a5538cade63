// Application handle of a footprint workspace: per bar the volume-at-price rows on the tick
// grid and the point of control, read in place until released.
#pragma once

#include "engine_bridge/EngineResult.h"
#include "quorvane_engine.h"

#include <QByteArray>
#include <QString>

#include <span>

namespace quorvane {

class FootprintV2Workspace : public EngineResult<QuorvaneFootprintV2Workspace, quorvane_footprint_v2_free_workspace> {
public:
    // Throws EngineError (code 100, "FootprintV2Workspace::computeFromJson: ...") on any failure.
    static FootprintV2Workspace computeFromJson(const QString& symbol, const QByteArray& chartJson, double tickSize);

    const QuorvaneFootprintV2Workspace* raw() const noexcept { return record(); }

    QString symbol() const;
    double tickSize() const noexcept { return record() ? record()->tick_size : 0.0; }
    double priceMin() const noexcept { return record() ? record()->price_min : 0.0; }
    double priceMax() const noexcept { return record() ? record()->price_max : 0.0; }
    double totalDelta() const noexcept { return record() ? record()->total_delta : 0.0; }
    double totalVolume() const noexcept { return record() ? record()->total_volume : 0.0; }
    std::span<const QuorvaneFootprintV2Bar> bars() const noexcept;
    // The rows of one bar, ascending by price.
    static std::span<const QuorvaneFootprintV2VapRow> rows(const QuorvaneFootprintV2Bar& bar) noexcept;
};

} // namespace quorvane
