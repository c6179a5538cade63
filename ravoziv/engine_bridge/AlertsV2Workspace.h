// Alerts table of the alerts window: owns one engine result from computeFromJson until release() or the end of
// its scope. Move-only; the records are read in place through get().
#pragma once

#include "engine_bridge/EngineResult.h"
#include "quorvane_engine.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace quorvane {

// One engine row of the alerts workspace as the alerts model reads it: id and symbol are the
// UTF-8 text of their fixed fields up to the first NUL (the whole field when there is none), so
// a longer id or symbol arrives cut.
struct AlertsV2RowView {
    QString id;
    QString symbol;
    uint8_t op = 0;
    uint8_t state = 0;
    uint8_t hasConditions = 0;
    double threshold = 0;
    double currentValue = 0;
    int64_t createdMs = 0;
    int64_t triggeredMs = 0;
};

class AlertsV2Workspace : public EngineResult<QuorvaneAlertsV2Workspace, quorvane_alerts_v2_free_workspace> {
public:
    AlertsV2Workspace() = default;

    // Throws EngineError (code 100) on an empty input or a failed computation.
    static AlertsV2Workspace computeFromJson(const QByteArray& json);

    const QuorvaneAlertsV2Workspace* get() const noexcept { return record(); }
    explicit operator bool() const noexcept { return !isEmpty(); }

    bool isIdCut(std::size_t index) const;
    std::size_t rowCount() const noexcept { return get() ? get()->row_count : 0; }
    std::size_t armedCount() const noexcept { return get() ? get()->armed_count : 0; }
    std::size_t triggeredCount() const noexcept { return get() ? get()->triggered_count : 0; }
    std::size_t disabledCount() const noexcept { return get() ? get()->disabled_count : 0; }
    // Callers pass only indexes below rowCount().
    AlertsV2RowView row(std::size_t index) const;
};

} // namespace quorvane
