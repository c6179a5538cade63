// Alerts table of the alerts window: owns one engine result from computeFromJson until release() or the end of
// its scope. Move-only; the records are read in place through get().
#pragma once

#include "engine_bridge/EngineResult.h"
#include "quorvane_engine.h"

#include <QByteArray>

#include <cstddef>

namespace quorvane {

class AlertsV2Workspace : public EngineResult<QuorvaneAlertsV2Workspace, quorvane_alerts_v2_free_workspace> {
public:
    AlertsV2Workspace() = default;

    // Throws EngineError (code 100) on an empty input or a failed computation.
    static AlertsV2Workspace computeFromJson(const QByteArray& json);

    const QuorvaneAlertsV2Workspace* get() const noexcept { return record(); }
    explicit operator bool() const noexcept { return !isEmpty(); }

    bool isIdCut(std::size_t index) const;
};

} // namespace quorvane
