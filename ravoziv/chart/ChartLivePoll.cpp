// The live chart's history poll (see ChartLivePoll.h).
#include "chart/ChartLivePoll.h"

#include <algorithm>

namespace quorvane {

bool ChartLivePoll::livePollDue(int64_t now, int64_t tfMs, int64_t lastPollMs, int64_t lastBucket,
                                bool tradedSincePoll) {
    if (lastPollMs <= 0)
        return true;
    const int64_t elapsed = now - lastPollMs;
    if (tfMs <= 0)
        return elapsed >= 2000;
    // The bucket is read 1.5 seconds late: with 60000 ms bars, the one starting at 120000 is first
    // seen at 121500.
    if ((now - 1500) / tfMs != lastBucket)
        return true;
    if (tradedSincePoll)
        return elapsed >= (tfMs < 40000 ? 2000 : std::min<int64_t>(tfMs / 20, 30000));
    return elapsed > 59999;
}

bool ChartLivePoll::takeDue(int64_t now, int64_t tfMs) {
    if (m_lastPollMs >= 1 && !livePollDue(now, tfMs, m_lastPollMs, m_lastPollBucket, m_tradesSincePoll != 0))
        return false;
    m_lastPollMs = now;
    m_tradesSincePoll = 0;
    // This must match the bucket formula in `livePollDue`, or its comparison would misfire.
    if (tfMs > 0)
        m_lastPollBucket = (now - 1500) / tfMs;
    return true;
}

} // namespace quorvane
