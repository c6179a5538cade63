// Storage of the pinned clock.
#include "selftest/FixedClock.h"

namespace quorvane {

int64_t& fixedNowMsRef() {
    static int64_t pinned = 0;
    return pinned;
}

} // namespace quorvane
