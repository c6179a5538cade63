// AccountV2Workspace: input checks, the engine computation and its failure as EngineError.
#include "engine_bridge/AccountV2Workspace.h"

#include "engine_bridge/EngineError.h"

namespace quorvane {

AccountV2Workspace AccountV2Workspace::computeFromJson(const QByteArray& json) {
    if (json.isEmpty())
        throw EngineError(QUORVANE_INTERNAL_ERROR,
                          QStringLiteral("AccountV2Workspace::computeFromJson: empty account JSON"));
    auto* result = quorvane_account_v2_compute_workspace_from_json(json.constData());
    AccountV2Workspace handle;
    handle.adopt(result, "AccountV2Workspace::computeFromJson");
    return handle;
}

} // namespace quorvane
