// Zones from clustered swing prices of the closed bars.
#include "studies/SrZonesStudy.h"

#include "market/FigureText.h"
#include "studies/BuiltinStudies.h"
#include "studies/StudyKit.h"
#include "studies/SwingStructureStudy.h"

#include <algorithm>
#include <cstdio>

namespace quorvane::studies {
namespace {

// Turns the swing prices of closed bars into ranked price zones. compute appends the swings of
// newly closed bars to m_pivots, then passes their prices to clusterZones, which rebuilds the zone
// list from scratch. A later pass resumes only while the checkpoint, m_closed and m_tick agree
// with the series, so these are updated together. Stored inputs are clamped where they are read.
int zonesWindow(int64_t stored) { return int(std::clamp<int64_t>(stored, 2, 50)); }
double zonesMerge(double stored) { return std::clamp(stored, 0.02, 1.0); }

} // namespace

std::vector<SrZone> clusterZones(std::vector<double> prices, double mergePercent, double tickSize) {
    std::sort(prices.begin(), prices.end());
    std::vector<SrZone> zones;
    for (size_t i = 0; i < prices.size();) {
        const double anchor = prices[i];
        const double tolerance = std::max(mergePercent * std::fabs(anchor) / 100.0, 2.0 * tickSize);
        size_t end = i + 1;
        // Distance is measured from the anchor, not from the previous price, so close neighbours
        // cannot chain into an ever wider zone. With 0.15% and a tick of 0.01, prices 100, 100.1
        // and 100.2 get a tolerance of 0.15: the first two form a zone and 100.2 becomes the next
        // anchor.
        while (end < prices.size() && prices[end] - anchor <= tolerance)
            ++end;
        if (end - i >= 2)
            zones.push_back({anchor, prices[end - 1], int32_t(end - i)});
        i = end;
    }
    // Must be stable: full ties keep the ascending price order built above.
    std::stable_sort(zones.begin(), zones.end(), [](const SrZone& a, const SrZone& b) {
        if (a.touches != b.touches)
            return a.touches > b.touches;
        return (a.hi - a.lo) < (b.hi - b.lo);
    });
    return zones;
}

std::vector<InputSpec> SrZonesStudy::inputs() const {
    return {kit::intInput("k", QT_TR_NOOP("Pivot Bars (k)"), 5, 2, 50),
            kit::realInput("merge", QT_TR_NOOP("Merge Distance (% of price)"), 0.15, 0.02, 1.0, 0.01),
            kit::intInput("max_zones", QT_TR_NOOP("Max Zones Drawn"), 8, 1, 16)};
}

int SrZonesStudy::maxZones() const { return int(std::clamp<int64_t>(input("max_zones").intValue, 1, 16)); }

std::string SrZonesStudy::label() const {
    char buffer[48];
    numtext::format(buffer, sizeof buffer, "%s(k=%d, %.2f%%)", QT_TR_NOOP("S/R Zones"),
                    zonesWindow(input("k").intValue), zonesMerge(input("merge").realValue));
    return buffer;
}

void SrZonesStudy::clearBespokeMembers() {
    zones.clear();
    m_pivots.clear();
    m_closed = 0;
    dropCheckpoint();
}

void SrZonesStudy::compute(const BarSeries& series, size_t index, StudyOutput& out) {
    const int k = zonesWindow(input("k").intValue);
    const size_t m = series.lastBarClosed ? series.count : (series.count ? series.count - 1 : 0);
    size_t start = beginPass(series, index, out, 0);
    out.clear();
    out.target = 0;
    // With 9 closed bars the checkpoint is bar 8, so beginPass resumes at 9, which equals
    // m_closed. Another start, fewer closed bars or a new tick size, which alters the tolerance,
    // forces a full pass.
    if (start > 0 && (start != m_closed || m < m_closed || series.tickSize != m_tick))
        start = 0;
    if (start == 0) {
        m_pivots.clear();
        m_closed = 0;
        zones.clear();
        setWrittenFrom(0);
    } else if (m == m_closed) {
        return; // no bar closed since: the same swings, the same zones
    }
    // Runs before m_closed moves, because the old count is where the new bars begin.
    appendSwingPivots(series, k, m_closed, m, m_pivots);
    m_closed = m;
    m_tick = series.tickSize;
    if (m > 0)
        markCheckpoint(m - 1);
    else
        dropCheckpoint();
    zones.clear();
    if (m_pivots.size() < 2)
        return;
    // clusterZones reorders its input, so it gets a copy. NaN prices are left out because they
    // break the ordering std::sort needs.
    std::vector<double> prices;
    prices.reserve(m_pivots.size());
    for (const SwingPivot& p : m_pivots) {
        if (!std::isnan(p.price))
            prices.push_back(p.price);
    }
    zones = clusterZones(std::move(prices), zonesMerge(input("merge").realValue), series.tickSize);
}

std::unique_ptr<Study> makeSrZonesStudy() { return std::make_unique<SrZonesStudy>(); }

} // namespace quorvane::studies
