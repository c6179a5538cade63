// The pinned clock of screenshot and self-test runs: when set, code that shows "now" reads
// this instead of the wall clock, so pictures and texts repeat exactly.
#pragma once

#include <cstdint>

namespace quorvane {

// Milliseconds since the epoch; 0 means the wall clock is used. Only the self-test harness sets it.
int64_t& fixedNowMsRef();
// "Now" in milliseconds since the epoch: the pinned clock when it is set, else the wall clock.
int64_t fixedOrWallNowMs();

// How long ago the wall-clock stamp `stampMs` was taken, as of `nowMs` (a reading of the same
// clock): a duration, measured on the steady clock. The wall clock is set forward or back by a
// time service, a trader or a laptop's wake; the difference of two of its readings across such a
// step would read an hour too old, or negative, until the next stamp. The process keeps each
// step of the wall clock it sees (every reading through fixedOrWallNowMs looks), so a stamp taken
// before a step is dated on the clock as it read then. A pinned clock, a `nowMs` that is not the
// wall clock's now (a replay, a test's own instant) and a stamp from before the process (a
// stored one) are aged as the plain difference.
int64_t wallStampAgeMs(int64_t stampMs, int64_t nowMs);

} // namespace quorvane
