// Swing highs and lows of the closed bars, their structure classes and the breaks of
// structure, kept as members that the chart's swing pass draws; the pivot detector is
// shared with the support and resistance zones.
#pragma once

#include "studies/Study.h"

#include <cstdint>
#include <vector>

namespace quorvane::studies {

struct SwingPivot {
    uint64_t index = 0;
    uint64_t confirmIndex = 0; // index + k: the first bar that knows the swing
    double price = 0.0;
    uint8_t isHigh = 0;
    uint8_t cls = 0; // 0 none, 1 HH, 2 HL, 3 LH, 4 LL, 5 EQH, 6 EQL
};

struct BosMark {
    uint64_t barIndex = 0;
    uint64_t pivotIndex = 0;
    double price = 0.0;
    uint8_t bullish = 0;
};

// The swings of the closed bars with a window of k bars on each side, classes unset. A
// high must beat the k bars before it strictly and the k after it or tie them, so the
// leftmost bar of a run of equal highs is the swing; lows mirror that.
std::vector<SwingPivot> detectSwingPivots(const BarSeries& series, int k);

class SwingStructureStudy final : public Study {
public:
    const char* typeId() const override { return "swings"; }
    const char* displayName() const override { return "Swing Structure"; }
    int defaultTarget() const override { return 0; }
    bool hasBespokeMembers() const override { return true; }
    bool bespokeMembersReady() const override { return !pivots.empty(); }
    void clearBespokeMembers() override;
    std::vector<InputSpec> inputs() const override;
    void compute(const BarSeries& series, size_t index, StudyOutput& out) override;
    std::string label() const override;

    std::vector<SwingPivot> pivots;
    std::vector<BosMark> breaks;
};

} // namespace quorvane::studies
