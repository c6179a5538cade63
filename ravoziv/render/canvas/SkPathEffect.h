// Path effects the drawing code uses: dashes whose on and off lengths are in the
// drawing's own units (pixels at scale 1), independent of the stroke width.
#pragma once

#include <vector>

#include "render/canvas/SkColor.h"
#include "render/canvas/SkRefCnt.h"

class SkPathEffect : public SkRefCnt {
public:
    // The dash intervals (on, off, on, off ...) and phase; empty for other effects.
    const std::vector<SkScalar>& dashIntervals() const { return m_intervals; }
    SkScalar dashPhase() const { return m_phase; }

protected:
    SkPathEffect(std::vector<SkScalar> intervals, SkScalar phase) : m_intervals(std::move(intervals)), m_phase(phase) {}

private:
    std::vector<SkScalar> m_intervals;
    SkScalar m_phase = 0;
};

class SkDashPathEffect final : public SkPathEffect {
public:
    // Null for an odd or empty count, or for an interval that is negative or all zero.
    static sk_sp<SkPathEffect> Make(const SkScalar intervals[], int count, SkScalar phase);

private:
    using SkPathEffect::SkPathEffect;
};
