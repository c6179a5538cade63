// Comparing the chart's bars with those its studies were computed over.
#include "chart/ChartStudyBars.h"

#include <algorithm>
#include <bit>

namespace quorvane {

// Keeps the bars last remembered and finds the index where another series departs from them,
// comparing doubles by their bits, so a NaN matches an identical NaN while 0.0 and -0.0 differ.
bool sameStudyBar(const studies::Bar& a, const studies::Bar& b) {
    const auto same = [](double x, double y) { return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y); };
    return a.time == b.time && same(a.open, b.open) && same(a.high, b.high) && same(a.low, b.low) &&
           same(a.close, b.close) && same(a.rawClose, b.rawClose) && same(a.volume, b.volume) &&
           same(a.buyVolume, b.buyVolume) && same(a.sellVolume, b.sellVolume) && a.climaxTier == b.climaxTier;
}

void ChartStudyBars::remember(std::vector<studies::Bar> bars, bool lastClosed) {
    m_bars = std::move(bars);
    m_lastClosed = lastClosed;
    m_known = true;
    m_sourceKey = 0;
    ++m_generation;
}

void ChartStudyBars::rememberNewest(const studies::Bar& bar) {
    // There must be a remembered bar already, since back() on an empty vector is undefined.
    m_bars.back() = bar;
    ++m_generation;
}

void ChartStudyBars::forget() {
    m_bars.clear();
    m_known = false;
    m_sourceKey = 0;
}

size_t ChartStudyBars::firstChange(const std::vector<studies::Bar>& bars, bool lastClosed) const {
    if (!m_known)
        return 0;
    const size_t common = std::min(bars.size(), m_bars.size());
    size_t first = 0;
    while (first < common && sameStudyBar(bars[first], m_bars[first]))
        ++first;
    // With 100 equal bars, a flipped flag lowers first from 100 to 99.
    if (lastClosed != m_lastClosed && !bars.empty())
        first = std::min(first, bars.size() - 1);
    // Against 100 remembered bars, 101 that begin alike give 100, while only the first 99 give 99,
    // one past the end of bars.
    return first == common && bars.size() == m_bars.size() && lastClosed == m_lastClosed ? kUnchanged : first;
}

} // namespace quorvane
