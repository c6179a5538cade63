// The pinned clock of screenshot and self-test runs: when set, code that shows "now" reads
// this instead of the wall clock, so pictures and texts repeat exactly.
#pragma once

#include <cstdint>

namespace quorvane {

// Milliseconds since the epoch; 0 means the wall clock is used. Only the self-test harness sets it.
int64_t& fixedNowMsRef();
// "Now" in milliseconds since the epoch: the pinned clock when it is set, else the wall clock.
int64_t fixedOrWallNowMs();

} // namespace quorvane
