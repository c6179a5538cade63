// Storage of the pinned clock.
#include "selftest/FixedClock.h"

#include <QDateTime>

namespace quorvane {

int64_t& fixedNowMsRef() {
    static int64_t pinned = 0;
    return pinned;
}

int64_t fixedOrWallNowMs() {
    const int64_t pinned = fixedNowMsRef();
    return pinned != 0 ? pinned : QDateTime::currentMSecsSinceEpoch();
}

} // namespace quorvane
