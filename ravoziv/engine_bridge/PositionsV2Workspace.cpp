// PositionsV2Workspace: input checks, the engine computation and its failure as EngineError.
#include "engine_bridge/PositionsV2Workspace.h"

#include "engine_bridge/EngineError.h"

namespace quorvane {

PositionsV2Workspace PositionsV2Workspace::computeFromJson(const QByteArray& json) {
    if (json.isEmpty())
        throw EngineError(QUORVANE_INTERNAL_ERROR, QStringLiteral("PositionsV2Workspace::computeFromJson: empty positions JSON"));
    auto* result = quorvane_positions_v2_compute_workspace_from_json(json.constData());
    if (!result) {
        const char* e = quorvane_last_error_message();
        throw EngineError(QUORVANE_INTERNAL_ERROR,
                          QStringLiteral("PositionsV2Workspace::computeFromJson: %1").arg(e ? QString::fromUtf8(e) : QString()));
    }
    return PositionsV2Workspace(result);
}

bool PositionsV2Workspace::isSymbolCut(std::size_t index) const {
    const auto* w = get();
    return w && index < w->row_count && (w->rows[index].text_cut & 1u);
}

} // namespace quorvane
