// When a live chart asks the service for its history again, and what the service last said of
// its feed: the poll follows the bar's bucket and the prints seen since the last ask, so a
// quiet chart asks rarely and a busy one often enough to pick up the closed bar.
#pragma once

#include <cstdint>

namespace quorvane {

class ChartLivePoll {
public:
    // Whether a poll is due at `nowMs` for bars of `tfMs` (0 for a chart without a clock length).
    static bool livePollDue(int64_t nowMs, int64_t tfMs, int64_t lastPollMs, int64_t lastBucket, bool tradedSincePoll);

    void notePrint() { ++m_tradesSincePoll; }
    int tradesSincePoll() const { return m_tradesSincePoll; }
    // True when the chart should ask now (the first call always does); the ask is then counted
    // as made at `nowMs`.
    bool takeDue(int64_t nowMs, int64_t tfMs);

    void setFeedMeta(bool delayed, int delaySeconds, bool stale) {
        m_feedDelayed = delayed;
        m_feedDelaySeconds = delaySeconds;
        m_feedStale = stale;
    }
    bool feedDelayed() const { return m_feedDelayed; }
    int feedDelaySeconds() const { return m_feedDelaySeconds; }
    bool feedStale() const { return m_feedStale; }

private:
    int64_t m_lastPollMs = 0;
    int64_t m_lastPollBucket = -1;
    int m_tradesSincePoll = 0;
    bool m_feedDelayed = false;
    int m_feedDelaySeconds = 0;
    bool m_feedStale = false;
};

} // namespace quorvane
