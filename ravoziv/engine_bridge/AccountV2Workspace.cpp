// AccountV2Workspace: input checks, the engine computation and its failure as EngineError.
#include "engine_bridge/AccountV2Workspace.h"

#include "engine_bridge/EngineError.h"

namespace quorvane {

AccountV2Workspace AccountV2Workspace::computeFromJson(const QByteArray& json) {
    constexpr const char* kWhere = "AccountV2Workspace::computeFromJson";
    requireJson(kWhere, json, "account");
    auto* result = quorvane_account_v2_compute_workspace_from_json(json.constData());
    AccountV2Workspace handle;
    handle.adopt(result, kWhere);
    return handle;
}

} // namespace quorvane
