// The session's volume by price as the ladder paints it: the live profile with its VWAP sums,
// the copy latched at most once a second that the columns paint (minus the baseline of a delta
// reset in force), the session VWAP and point of control, and the largest net delta at a price.
#pragma once

#include <QHash>

#include <cstdint>
#include <vector>

#include "orderflow/DomLadderTypes.h"

namespace quorvane {

class LadderSessionProfile {
public:
    using PriceVol = DomLadderTypes::PriceVol;
    using Profile = QHash<qint64, PriceVol>;
    using LadderRow = DomLadderTypes::LadderRow;
    using DeltaReset = DomLadderTypes::DeltaReset;

    // One print into the volume at its price. A print from history (seed, backfill) older than
    // a delta reset in force also counts into the baseline the painted profile subtracts.
    void add(double price, double size, bool buy, int64_t timeMs, bool fromHistory);
    // A print's price and size into the VWAP's sums.
    void addVolume(double price, double size);
    // The VWAP from its sums; without volume it keeps what it had, or is zero when `zeroWithout`.
    void updateVwap(bool zeroWithout = false);
    void notePrint() { m_printsSinceLatch = true; }
    void markDirty() { m_latchDirty = true; }
    // The first book of a symbol: the VWAP and the point of control start over.
    void restartMarks();
    // The profile and its delta reset start over (history is about to rebuild them).
    void clearProfile();
    // The session roll: the profile, the VWAP's sums and the marks start over.
    void roll();
    // A new symbol: the roll, and the painted copy goes too.
    void reset();
    // A delta reset at `ref` (the book's middle) at nowMs; false when it needs a price it lacks.
    bool resetDelta(DeltaReset which, double ref, int64_t nowMs);
    // The painted copy, taken when dirty, when a new second began or on a fixed clock; true when
    // it was taken.
    bool latch(int64_t nowMs, bool fixedClock);
    // Prints came in since the last copy and its second is over: a frame is due for them.
    bool latchDue(int64_t nowMs) const { return m_printsSinceLatch && nowMs / 1000 != m_latchSecond; }
    // When prints waiting for the latch are next taken in; INT64_MAX while none wait.
    int64_t latchDueAtMs() const { return m_printsSinceLatch ? (m_latchSecond + 1) * 1000 : INT64_MAX; }
    // The point of control: the row with the most latched volume, topmost on a tie.
    void findPoc(const std::vector<LadderRow>& rows);

    const Profile& profile() const { return m_profile; }
    const Profile& latched() const { return m_latched; }
    const Profile* latchedPtr() const { return &m_latched; }
    int latchGeneration() const { return m_latchGeneration; }
    double vwap() const { return m_vwap; }
    double latchedVwap() const { return m_latchedVwap; }
    double poc() const { return m_poc; }
    double volume() const { return m_volume; }
    double maxLevelDelta() const { return m_maxLevelDelta; }
    bool deltaBaselineActive() const { return m_baselineActive; }
    int64_t deltaBaselineMs() const { return m_baselineMs; }

private:
    void clearDeltaBaseline();

    Profile m_profile;
    Profile m_latched;
    Profile m_baseline;
    bool m_baselineActive = false;
    int64_t m_baselineMs = 0;
    double m_vwap = 0.0;
    double m_latchedVwap = 0.0;
    double m_poc = 0.0;
    double m_priceVolume = 0.0;
    double m_volume = 0.0;
    double m_maxLevelDelta = 1.0;
    int64_t m_latchSecond = -1;
    bool m_latchDirty = true;
    bool m_printsSinceLatch = false;
    int m_latchGeneration = 0;
};

} // namespace quorvane
