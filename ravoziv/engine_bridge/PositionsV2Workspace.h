// Positions table of the positions panel: owns one engine result from computeFromJson until release() or the end of
// its scope. Move-only; the records are read in place through get().
#pragma once

#include "engine_bridge/EngineResult.h"
#include "quorvane_engine.h"

#include <QByteArray>

#include <cstddef>

namespace quorvane {

class PositionsV2Workspace : public EngineResult<QuorvanePositionsV2Workspace, quorvane_positions_v2_free_workspace> {
public:
    PositionsV2Workspace() = default;

    // Throws EngineError (code 100) on an empty input or a failed computation.
    static PositionsV2Workspace computeFromJson(const QByteArray& json);

    const QuorvanePositionsV2Workspace* get() const noexcept { return record(); }
    explicit operator bool() const noexcept { return !isEmpty(); }

    // Whether a row's symbol (an option symbol, say) did not fit its field and was cut.
    bool isSymbolCut(std::size_t index) const;
};

} // namespace quorvane
