// QUORVANE_CONNECTIONSSHOT (value: picture path): the broker connections window over a default
// Rithmic and FIX configuration, 1100 × 780, saved as a picture: "connectionsshot: saved -> path
// (WxH)" and exit 0, or a FAIL line and 1.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

int runConnectionsShot(const SelfTestRun& run);

} // namespace quorvane::switches
