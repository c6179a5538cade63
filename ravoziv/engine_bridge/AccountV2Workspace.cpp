// AccountV2Workspace: input checks, the engine computation and its failure as EngineError.
#include "engine_bridge/AccountV2Workspace.h"

#include "engine_bridge/EngineError.h"

#include <cstring>

namespace quorvane {

// Turns account JSON into an owning handle: the input is checked first, the engine computes, and
// adopt takes the raw result together with the call name used in errors. The text getters then
// build QStrings from the held record.
AccountV2Workspace AccountV2Workspace::computeFromJson(const QByteArray& json) {
    constexpr const char* kWhere = "AccountV2Workspace::computeFromJson";
    requireJson(kWhere, json, "account");
    auto* result = quorvane_account_v2_compute_workspace_from_json(json.constData());
    AccountV2Workspace handle;
    handle.adopt(result, kWhere);
    return handle;
}

QString AccountV2Workspace::id() const {
    const QuorvaneAccountV2Workspace* r = record();
    // The field size bounds the scan, so an id filling its whole field needs no NUL.
    return r ? QString::fromUtf8(r->id, qsizetype(strnlen(r->id, sizeof r->id))) : QString();
}

QString AccountV2Workspace::accountType() const {
    const QuorvaneAccountV2Workspace* r = record();
    return r ? QString::fromUtf8(r->account_type, qsizetype(strnlen(r->account_type, sizeof r->account_type)))
             : QString();
}

} // namespace quorvane
