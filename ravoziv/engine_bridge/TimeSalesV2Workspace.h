// Time-and-sales table of one symbol's tape: owns one engine result from computeFromJson until release() or the end of
// its scope. Move-only; the records are read in place through get().
#pragma once

#include "engine_bridge/EngineResult.h"
#include "quorvane_engine.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace quorvane {

class TimeSalesV2Workspace : public EngineResult<QuorvaneTimeSalesV2Workspace, quorvane_time_sales_v2_free_workspace> {
public:
    TimeSalesV2Workspace() = default;

    // Throws EngineError (code 100) on an empty input or a failed computation.
    static TimeSalesV2Workspace computeFromJson(const QString& symbol, const QByteArray& tapeJson);

    const QuorvaneTimeSalesV2Workspace* get() const noexcept { return record(); }
    explicit operator bool() const noexcept { return !isEmpty(); }

    // The tape's symbol; empty when the handle is empty.
    QString symbol() const;
};

} // namespace quorvane
