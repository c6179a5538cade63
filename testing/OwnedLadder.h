// A ladder a test or bench owns, made the way the terminal makes one (makeLadder, no engine)
// and reached through the interface the ladder's users have.
#pragma once

#include <memory>

#include "orderflow/LadderWidget.h"

namespace quorvane::testkit {

inline std::unique_ptr<LadderWidget> ownedLadder(QWidget* parent = nullptr) {
    return std::unique_ptr<LadderWidget>(makeLadder(nullptr, parent));
}

} // namespace quorvane::testkit
