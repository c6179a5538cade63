// Storage of the pinned clock, and the stamps the process takes itself.
#include "selftest/FixedClock.h"

#include <QDateTime>

#include "market/SteadyClock.h"

namespace quorvane {

int64_t& fixedNowMsRef() {
    static int64_t pinned = 0;
    return pinned;
}

int64_t fixedOrWallNowMs() {
    const int64_t pinned = fixedNowMsRef();
    if (pinned != 0)
        return pinned;
    return QDateTime::currentMSecsSinceEpoch();
}

OwnStamp OwnStamp::now() { return {fixedOrWallNowMs(), steadyClockMs()}; }

std::optional<int64_t> OwnStamp::ageMs() const {
    if (!taken())
        return std::nullopt;
    if (const int64_t pinned = fixedNowMsRef(); pinned != 0)
        return pinned - wallMs;
    return steadyClockMs() - steadyMs;
}

} // namespace quorvane
