// Account summary record of the account panel: owns one engine result from computeFromJson until release() or the end
// of its scope. Move-only; the records are read in place through get().
#pragma once

#include "engine_bridge/EngineResult.h"
#include "quorvane_engine.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace quorvane {

class AccountV2Workspace : public EngineResult<QuorvaneAccountV2Workspace, quorvane_account_v2_free_workspace> {
public:
    AccountV2Workspace() = default;

    // Throws EngineError (code 100) on an empty input or a failed computation.
    static AccountV2Workspace computeFromJson(const QByteArray& json);

    const QuorvaneAccountV2Workspace* get() const noexcept { return record(); }
    explicit operator bool() const noexcept { return !isEmpty(); }

    // The account id (its 32 bytes up to the first NUL, as UTF-8) and the account type (the
    // 16 bytes after it, read the same way); empty when the handle is empty.
    QString id() const;
    QString accountType() const;
};

} // namespace quorvane
