// QUORVANE_RISKLOCKSHOT: the daily-loss lock-out card alone, rendered to a PNG at the path given.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// Exit code 0 when the image was saved, else 1.
int runRiskLockShot(const SelfTestRun& run);

} // namespace quorvane::switches
