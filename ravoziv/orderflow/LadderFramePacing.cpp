// The ladder's frame pacing table.
#include "orderflow/LadderFramePacing.h"

#include "core/FrameClock.h"
#include "selftest/FixedClock.h"

namespace quorvane {

int64_t LadderFramePacing::clockMs() {
    if (const int64_t pinned = fixedNowMsRef())
        return pinned;
    return FrameClock::nowMs();
}

int64_t LadderFramePacing::intervalFor(const Inputs& in, bool& neither) {
    const int64_t busy = in.gpu ? 16 : 33;
    neither = false;
    if (in.live)
        return in.needsRepaint ? busy : (in.recentActivity || in.nudged) ? 33 : 100;
    if (in.nudged)
        return in.needsRepaint ? busy : 33;
    neither = true;
    if (in.needsRepaint)
        return (in.gpu || in.atRest) ? 16 : 33;
    if (in.animating)
        return 33;
    if (in.latchDue)
        return 100;
    if (in.bookAgeMs >= 5001)
        return in.bookAgeMs < 32000 ? 500 : 1000;
    return -1;
}

int64_t LadderFramePacing::restMsFor(const Inputs& in) {
    bool neither = false;
    if (intervalFor(in, neither) >= 0)
        return 0;
    // Of the table's inputs only a book's age turns a resting ladder due by itself; the others
    // (a print, an order, the banner, an animation, the latch) arrive as changes.
    if (in.bookAgeMs >= 0 && in.bookAgeMs < 5001)
        return 5001 - in.bookAgeMs;
    return -1;
}

} // namespace quorvane
