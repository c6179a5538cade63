// QUORVANE_ALIVELAYERSHOT, QUORVANE_PNLSHOT, QUORVANE_MARQUEESHOT and QUORVANE_WALLBOARDSHOT: the
// status bar's liveness gauge, the session P&L strip, the index marquee and a wall board, each
// rendered alone to a PNG at the path given.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// Exit code 0 when the image was saved, else 1; the marquee and the wall board say where the
// picture went ("wrote <path>") or that it could not be written ("FAIL could not write <path>").
int runAliveLayerShot(const SelfTestRun& run);
int runPnlShot(const SelfTestRun& run);
int runMarqueeShot(const SelfTestRun& run);
int runWallBoardShot(const SelfTestRun& run);

} // namespace quorvane::switches
