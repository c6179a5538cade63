// The ladder's four rolling volume bars: each gathers the buy and sell volume at each price for
// one period (15 s) of arrival time, the oldest cleared as a new period begins; a gap of more
// than five periods clears them all.
#pragma once

#include <QtGlobal>

#include <array>
#include <cstdint>

#include "orderflow/DomLadderTypes.h"

namespace quorvane {

class LadderVolumeBars {
public:
    using Bars = std::array<DomLadderTypes::VolBar, 4>;

    void add(qint64 key, bool buy, double size, int64_t nowMs);
    void clear();

    const Bars& bars() const { return m_bars; }
    int index() const { return m_index; }
    int64_t startMs() const { return m_startMs; }

private:
    Bars m_bars{};
    int64_t m_startMs = 0;
    int m_index = 0;
    int m_periodMs = 15000;
};

} // namespace quorvane
