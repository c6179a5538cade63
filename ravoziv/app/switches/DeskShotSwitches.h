// QUORVANE_ALIVELAYERSHOT and QUORVANE_PNLSHOT: the status bar's liveness gauge and the session
// P&L strip, each rendered alone to a PNG at the path given.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// Exit code 0 when the image was saved, else 1.
int runAliveLayerShot(const SelfTestRun& run);
int runPnlShot(const SelfTestRun& run);

} // namespace quorvane::switches
