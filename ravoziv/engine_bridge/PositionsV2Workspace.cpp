// PositionsV2Workspace: input checks, the engine computation and its failure as EngineError.
#include "engine_bridge/PositionsV2Workspace.h"

#include "engine_bridge/EngineError.h"

namespace quorvane {

PositionsV2Workspace PositionsV2Workspace::computeFromJson(const QByteArray& json) {
    constexpr const char* kWhere = "PositionsV2Workspace::computeFromJson";
    requireJson(kWhere, json, "positions");
    // The engine gets no length and reads up to the terminating NUL that QByteArray keeps behind
    // its data.
    auto* result = quorvane_positions_v2_compute_workspace_from_json(json.constData());
    PositionsV2Workspace handle;
    handle.adopt(result, kWhere);
    return handle;
}

bool PositionsV2Workspace::isSymbolCut(std::size_t index) const {
    const auto* w = get();
    // Here bit 0 stands for the symbol, while in the orders table bit 0 is the id and the symbol
    // is bit 1; the masks cannot be shared between the two.
    return w && index < w->row_count && (w->rows[index].text_cut & 1u);
}

} // namespace quorvane
