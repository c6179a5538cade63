// Support and resistance zones: price ranges where swing highs and lows cluster, ranked
// by how many swings touched them, kept as a member list the chart's zone passes paint.
#pragma once

#include "studies/Study.h"
#include "studies/SwingStructureStudy.h"

#include <cstdint>
#include <vector>

namespace quorvane::studies {

struct SrZone {
    double lo = 0.0;
    double hi = 0.0;
    int32_t touches = 0;
};

// Groups sorted prices into zones: each group runs from its anchor (the lowest unused
// price) to the last price within max(merge% of the anchor, 2 ticks) of it; groups of two
// or more are ranked by touches, then narrower first, then lower first.
std::vector<SrZone> clusterZones(std::vector<double> prices, double mergePercent, double tickSize);

class SrZonesStudy final : public Study {
public:
    const char* typeId() const override { return "srzones"; }
    const char* displayName() const override { return QT_TR_NOOP("Auto S/R Zones"); }
    int defaultTarget() const override { return 0; }
    bool hasBespokeMembers() const override { return true; }
    bool bespokeMembersReady() const override { return !zones.empty(); }
    void clearBespokeMembers() override;
    std::vector<InputSpec> inputs() const override;
    void compute(const BarSeries& series, size_t index, StudyOutput& out) override;
    std::string label() const override;
    // How many of `zones` the chart draws; the list itself is never shortened.
    int maxZones() const;
    // Zones come from the swings of closed bars: a revised forming bar leaves them as they are
    // and a newly closed bar adds its swings to the ones already found.
    bool resumable() const override { return true; }

    std::vector<SrZone> zones;

private:
    std::vector<SwingPivot> m_pivots;
    size_t m_closed = 0;
    double m_tick = 0.0;
};

} // namespace quorvane::studies
