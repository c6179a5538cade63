// The morning packet's switch of the self-test chain.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_PACKETSHOT=<picture>: the morning packet checked and pictured empty, fed from the
// desk fixture, and after a calendar failure ("_empty", the path itself, "_stale"); one
// "packetshot: PASS|FAIL <label>" line per check, "packetshot: <n> failure(s)", the lines also
// in the path's ".txt"; the exit code is the failure count (1 without a scratch folder).
int runPacketShot(const SelfTestRun& run);

} // namespace quorvane::switches
