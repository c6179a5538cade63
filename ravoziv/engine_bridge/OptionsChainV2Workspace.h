// Options-chain table of one underlying's expiry: owns one engine result from computeFromJson until release() or the end of
// its scope. Move-only; the records are read in place through get().
#pragma once

#include "engine_bridge/EngineOwned.h"
#include "quorvane_engine.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace quorvane {

class OptionsChainV2Workspace {
public:
    OptionsChainV2Workspace() = default;

    // Throws EngineError (code 100) on an empty input or a failed computation.
    static OptionsChainV2Workspace computeFromJson(const QString& symbol, const QByteArray& chainJson);

    const QuorvaneOptionsChainV2Workspace* get() const noexcept { return owned_.get(); }
    explicit operator bool() const noexcept { return owned_.get() != nullptr; }

    // Index of the row whose strike lies closest to the underlying price (the lowest of equally
    // close strikes), or -1 without rows or without a positive underlying price.
    int atmRowIndex() const;

    void release() noexcept { owned_.reset(); }

private:
    explicit OptionsChainV2Workspace(QuorvaneOptionsChainV2Workspace* result) noexcept : owned_(result) {}
    EngineOwned<QuorvaneOptionsChainV2Workspace, &quorvane_options_chain_v2_free_workspace> owned_;
};

} // namespace quorvane
