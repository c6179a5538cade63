// Options-chain table of one underlying's expiry: owns one engine result from computeFromJson until release() or the
// end of its scope. Move-only; the records are read in place through get().
#pragma once

#include "engine_bridge/EngineResult.h"
#include "quorvane_engine.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace quorvane {

class OptionsChainV2Workspace
    : public EngineResult<QuorvaneOptionsChainV2Workspace, quorvane_options_chain_v2_free_workspace> {
public:
    OptionsChainV2Workspace() = default;

    // Throws EngineError (code 100) on an empty input or a failed computation.
    static OptionsChainV2Workspace computeFromJson(const QString& symbol, const QByteArray& chainJson);

    const QuorvaneOptionsChainV2Workspace* get() const noexcept { return record(); }
    explicit operator bool() const noexcept { return !isEmpty(); }

    // Index of the row whose strike lies closest to the underlying price (the lowest of equally
    // close strikes), or -1 without rows or without a positive underlying price.
    int atmRowIndex() const;
};

} // namespace quorvane
