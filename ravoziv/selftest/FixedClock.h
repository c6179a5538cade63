// The pinned clock of screenshot and self-test runs: when set, code that shows "now" reads
// this instead of the wall clock, so pictures and texts repeat exactly.
#pragma once

#include <cstdint>
#include <optional>

namespace quorvane {

// Milliseconds since the epoch; 0 means the wall clock is used. Only the self-test harness sets it.
int64_t& fixedNowMsRef();
// "Now" in milliseconds since the epoch: the pinned clock when it is set, else the wall clock.
int64_t fixedOrWallNowMs();

// A stamp the process takes itself (a reply landed, a figure was computed): the wall time a trader
// reads it as, and a reading of the steady clock its age is measured from. The machine's clock
// set back or forward after it (a time service, a trader, a laptop's wake) moves neither. A stamp
// another side sent (a service's own "as of", a print's time) is no such stamp: its age really
// is the wall difference.
struct OwnStamp {
    int64_t wallMs = 0; // 0: not taken yet
    int64_t steadyMs = 0;

    static OwnStamp now();
    bool taken() const { return wallMs != 0; }
    // How long ago it was taken; nothing before it is. Under a pinned clock the pinned
    // difference, so pictures and texts repeat.
    std::optional<int64_t> ageMs() const;
};

} // namespace quorvane
