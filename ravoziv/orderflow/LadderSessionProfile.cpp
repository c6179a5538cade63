// The session's volume by price: its folding, its delta resets and its latched copy.
#include "orderflow/LadderSessionProfile.h"

#include <algorithm>
#include <cmath>

#include "orderflow/DomClock.h"

namespace quorvane {

// Buy and sell volume build up separately under the price's integer key, so prints whose prices
// give the same key share one entry. The VWAP's sums are not touched here; addVolume feeds them.
void LadderSessionProfile::add(double price, double size, bool buy, int64_t timeMs, bool fromHistory) {
    const qint64 key = domPriceKey(price);
    PriceVol& pv = m_profile[key];
    (buy ? pv.buy : pv.sell) += size;
    if (fromHistory && m_baselineActive && timeMs < m_baselineMs) {
        PriceVol& base = m_baseline[key];
        (buy ? base.buy : base.sell) += size;
    }
    // This only climbs: buys of 30 against sells of 12 raise it to 18, and a further sell of 10
    // that narrows the price to 8 leaves it at 18.
    m_maxLevelDelta = std::max(m_maxLevelDelta, std::fabs(pv.buy - pv.sell));
}

void LadderSessionProfile::addVolume(double price, double size) {
    m_priceVolume += price * size;
    m_volume += size;
}

void LadderSessionProfile::updateVwap(bool zeroWithout) {
    // Prints of 10 at 100 and 30 at 104 give sums of 4120 and 40, so a VWAP of 103.
    if (m_volume > 0)
        m_vwap = m_priceVolume / m_volume;
    else if (zeroWithout)
        m_vwap = 0.0;
}

// The VWAP's sums stay, so the next updateVwap with volume brings the VWAP back from them.
void LadderSessionProfile::restartMarks() {
    m_vwap = 0.0;
    m_poc = 0.0;
    m_latchDirty = true;
}

void LadderSessionProfile::clearDeltaBaseline() {
    m_baseline.clear();
    m_baselineActive = false;
    m_baselineMs = 0;
}

void LadderSessionProfile::clearProfile() {
    m_profile.clear();
    clearDeltaBaseline();
    m_maxLevelDelta = 1.0;
}

// The latched copy stays until the next latch, which the dirty flag lets through even within the
// same second.
void LadderSessionProfile::roll() {
    m_vwap = m_poc = m_priceVolume = m_volume = 0.0;
    clearProfile();
    m_latchDirty = true;
}

void LadderSessionProfile::reset() {
    roll();
    m_latched.clear();
}

bool LadderSessionProfile::resetDelta(DeltaReset which, double ref, int64_t nowMs) {
    if (which == DomLadderTypes::DeltaResetSession) {
        clearDeltaBaseline();
    } else {
        const bool sided = which == DomLadderTypes::DeltaResetAbove || which == DomLadderTypes::DeltaResetBelow;
        // A sided reset needs a price to compare with; it gives up here before anything has
        // changed.
        if (sided && (ref == 0 || !std::isfinite(ref)))
            return false;
        if (which == DomLadderTypes::DeltaResetAll) {
            m_baseline = m_profile;
        } else {
            const qint64 refKey = domPriceKey(ref);
            // The baseline is not cleared first, so a reset above followed by one below keeps
            // both. The comparison is strict: volume at the reference price itself stays on show.
            for (auto it = m_profile.cbegin(); it != m_profile.cend(); ++it)
                if (which == DomLadderTypes::DeltaResetAbove ? it.key() > refKey : it.key() < refKey)
                    m_baseline.insert(it.key(), it.value());
        }
        m_baselineActive = true;
        m_baselineMs = nowMs;
    }
    m_maxLevelDelta = 1.0;
    m_latchDirty = true;
    return true;
}

bool LadderSessionProfile::latch(int64_t nowMs, bool fixedClock) {
    const int64_t s = nowMs / 1000;
    const bool emptyLatch = m_latched.isEmpty() && !m_profile.isEmpty();
    if (!(m_latchDirty || emptyLatch || fixedClock || s != m_latchSecond))
        return false;
    // The generation moves only when the content may differ; a new second or a fixed clock alone
    // copies without raising it.
    const bool fresh = m_latchDirty || m_printsSinceLatch || emptyLatch;
    m_latchSecond = s;
    m_latchDirty = false;
    m_printsSinceLatch = false;
    if (fresh)
        ++m_latchGeneration;
    m_latched = m_profile;
    // With a delta reset in force the painted profile is what traded since: the baseline is
    // taken off each price, never below zero.
    if (m_baselineActive)
        for (auto it = m_baseline.cbegin(); it != m_baseline.cend(); ++it) {
            const auto found = m_latched.find(it.key());
            if (found == m_latched.end())
                continue;
            found->buy = std::max(0.0, found->buy - it->buy);
            found->sell = std::max(0.0, found->sell - it->sell);
        }
    m_latchedVwap = m_vwap;
    return true;
}

void LadderSessionProfile::findPoc(const std::vector<LadderRow>& rows) {
    // Without volume or rows the previous point of control stands.
    if (!(m_volume > 0) || rows.empty())
        return;
    double best = 0;
    double bestPrice = 0;
    for (const LadderRow& r : rows) {
        // Volume is read from the latched copy, so what a delta reset took off does not count, nor
        // does volume at prices outside these rows.
        const auto it = m_latched.constFind(domPriceKey(r.price));
        if (it != m_latched.cend() && it->buy + it->sell > best) {
            best = it->buy + it->sell;
            bestPrice = r.price;
        }
    }
    if (best > 0)
        m_poc = bestPrice;
}

} // namespace quorvane
