// AlertsV2Workspace: input checks, the engine computation and its failure as EngineError.
#include "engine_bridge/AlertsV2Workspace.h"

#include "engine_bridge/EngineError.h"

namespace quorvane {

AlertsV2Workspace AlertsV2Workspace::computeFromJson(const QByteArray& json) {
    constexpr const char* kWhere = "AlertsV2Workspace::computeFromJson";
    requireJson(kWhere, json, "alerts");
    auto* result = quorvane_alerts_v2_compute_workspace_from_json(json.constData());
    AlertsV2Workspace handle;
    handle.adopt(result, kWhere);
    return handle;
}

bool AlertsV2Workspace::isIdCut(std::size_t index) const {
    const auto* w = get();
    return w && index < w->row_count && (w->rows[index].text_cut & 1u);
}

} // namespace quorvane
