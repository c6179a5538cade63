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
// Appends the swings a detection over the first `closed` bars finds beyond those it found over
// the first `knownClosed` (fewer) bars: a swing needs k closed bars after it, so the earlier
// swings stand and only bars from knownClosed - k on can become new ones.
void appendSwingPivots(const BarSeries& series, int k, size_t knownClosed, size_t closed,
                       std::vector<SwingPivot>& pivots);

class SwingStructureStudy final : public Study {
public:
    const char* typeId() const override { return "swings"; }
    const char* displayName() const override { return QT_TR_NOOP("Swing Structure"); }
    int defaultTarget() const override { return 0; }
    bool hasBespokeMembers() const override { return true; }
    bool bespokeMembersReady() const override { return !pivots.empty(); }
    void clearBespokeMembers() override;
    std::vector<InputSpec> inputs() const override;
    void compute(const BarSeries& series, size_t index, StudyOutput& out) override;
    std::string label() const override;
    // Only closed bars count: a revised forming bar changes nothing, and a newly closed bar
    // extends the swings and breaks from where the last pass stood.
    bool resumable() const override { return true; }

    std::vector<SwingPivot> pivots;
    std::vector<BosMark> breaks;

private:
    // Where the last pass stopped: the closed bars it covered, the last swing of each side for
    // the classes, and the break scan's next swing and armed levels (indices into `pivots`).
    struct Scan {
        size_t closed = 0;
        bool hasHigh = false, hasLow = false;
        double prevHigh = 0.0, prevLow = 0.0;
        size_t cursor = 0;
        size_t armedHigh = kNone, armedLow = kNone;
    };
    static constexpr size_t kNone = static_cast<size_t>(-1);
    Scan m_scan;
};

} // namespace quorvane::studies
