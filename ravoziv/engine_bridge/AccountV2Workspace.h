// Account summary record of the account panel: owns one engine result from computeFromJson until release() or the end of
// its scope. Move-only; the records are read in place through get().
#pragma once

#include "engine_bridge/EngineOwned.h"
#include "quorvane_engine.h"

#include <QByteArray>

#include <cstddef>

namespace quorvane {

class AccountV2Workspace {
public:
    AccountV2Workspace() = default;

    // Throws EngineError (code 100) on an empty input or a failed computation.
    static AccountV2Workspace computeFromJson(const QByteArray& json);

    const QuorvaneAccountV2Workspace* get() const noexcept { return owned_.get(); }
    explicit operator bool() const noexcept { return owned_.get() != nullptr; }

    void release() noexcept { owned_.reset(); }

private:
    explicit AccountV2Workspace(QuorvaneAccountV2Workspace* result) noexcept : owned_(result) {}
    EngineOwned<QuorvaneAccountV2Workspace, &quorvane_account_v2_free_workspace> owned_;
};

} // namespace quorvane
