// The chart's print ring (see ChartTape.h).
#include "chart/ChartTape.h"

namespace quorvane {

void ChartTape::clear() {
    m_prints.clear();
    m_head = 0;
    m_wrapped = false;
    m_oldestMs = 0;
}

void ChartTape::assignForTest(const std::vector<TapePrint>& prints) {
    m_prints = prints;
    m_head = 0;
    m_wrapped = false;
    m_oldestMs = prints.empty() ? 0 : prints.front().time;
}

} // namespace quorvane
