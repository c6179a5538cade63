// The rolling volume bars' periods.
#include "orderflow/LadderVolumeBars.h"

namespace quorvane {

// Adds each print to the current bar of a ring of four, first stepping the ring forward by whole
// periods and emptying each bar it enters, so old volume never mixes with new.
void LadderVolumeBars::add(qint64 key, bool buy, double size, int64_t nowMs) {
    if (m_startMs == 0)
        m_startMs = nowMs;
    int steps = 0;
    while (nowMs - m_startMs >= m_periodMs) {
        // Reached 90 s or more after the current bar began: five 15 s steps and still a period
        // behind.
        if (steps == 5) {
            for (DomLadderTypes::VolBar& bar : m_bars)
                bar.clear();
            m_startMs = nowMs;
            m_index = 0;
            break;
        }
        m_index = (m_index + 1) % 4;
        m_bars[size_t(m_index)].clear();
        m_startMs += m_periodMs;
        ++steps;
    }
    DomLadderTypes::PriceVol& bar = m_bars[size_t(m_index)][key];
    (buy ? bar.buy : bar.sell) += size;
}

void LadderVolumeBars::clear() {
    for (DomLadderTypes::VolBar& bar : m_bars)
        bar.clear();
    m_periodMs = 15000;
    m_startMs = 0;
    m_index = 0;
}

} // namespace quorvane
