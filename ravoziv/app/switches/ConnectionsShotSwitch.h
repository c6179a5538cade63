// QUORVANE_CONNECTIONSSHOT (value: picture path): the broker connections window over a default
// Rithmic and FIX configuration, 1100 × 780, saved as a picture. Exit 0 when saved, else 1.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

int runConnectionsShot(const SelfTestRun& run);

} // namespace quorvane::switches
