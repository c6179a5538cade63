// One level's touch state machine; see LevelTouchClassifier.h.
#include "levels/LevelTouchClassifier.h"

#include "market/Instruments.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

// A zero, negative or NaN tick becomes 0.01, because onTick divides by tickSize.
LevelTouchClassifier::LevelTouchClassifier(const LevelObject& lvl, double tick)
    : level(lvl), tickSize(tick > 0 ? tick : 0.01), belowZero(canTradeBelowZero(lvl.symbol)) {}

// Gives the bare level without the two-tick margin, which onTick adds. The outputs are left
// untouched when it returns false.
bool LevelTouchClassifier::bandAt(int64_t t, double* top, double* bottom) const {
    switch (level.kind) {
    case LevelKind::Horizontal:
        *top = *bottom = level.price1;
        return true;
    case LevelKind::Zone:
        *top = std::max(level.price1, level.price2);
        *bottom = std::min(level.price1, level.price2);
        return true;
    case LevelKind::Trendline: {
        if (level.t1Ms < 1 || level.t2Ms < 1)
            return false;
        const int64_t lo = std::min(level.t1Ms, level.t2Ms), hi = std::max(level.t1Ms, level.t2Ms);
        // Within this window the line runs on past its anchors: from 100 to 110 over one hour, it
        // stands at 170 six hours after the later anchor.
        if (t < lo - kTrendWindowMs || t > hi + kTrendWindowMs)
            return false;
        // Equal anchor times would divide by zero, so the line is taken as flat at price1.
        if (level.t1Ms == level.t2Ms) {
            *top = *bottom = level.price1;
        } else {
            const double p =
                level.price1 + (level.price2 - level.price1) * double(t - level.t1Ms) / double(level.t2Ms - level.t1Ms);
            *top = *bottom = p;
        }
        return true;
    }
    default:
        return false;
    }
}

// Leaves state, lastPrice and fromAbove alone: the caller sets the state, and the next entry sets
// the side.
void LevelTouchClassifier::clearVisit() {
    touchStartMs = 0;
    entryPrice = 0;
    peakReactionTicks = 0;
    peakMfeTicks = 0;
    isRetest = false;
}

// Compares each price with the one before it. Coming from outside into the band opens a visit, and
// a break or a rejection closes it with one row. After a break, the next visit is a retest.
void LevelTouchClassifier::onTick(int64_t t, double p, TouchSource source,
                                  const std::function<void(const LevelTouchRow&)>& emitRow) {
    if (!isMarketPrice(p, belowZero))
        return;
    double top = 0, bottom = 0;
    if (!bandAt(t, &top, &bottom)) {
        // A visit still open when the level goes inactive is dropped without a row. AfterBreak
        // survives, so a later return still counts as a retest.
        if (state == AtLevel) {
            state = Idle;
            clearVisit();
        }
        lastPrice = p;
        hasLast = true;
        return;
    }
    const double L = tickSize;
    const double eps = L * 1e-6;
    // For a level at 50.00 with a 0.01 tick the band is 49.98 to 50.02. The small eps keeps prints
    // exactly on an edge inside despite binary rounding.
    const double bandLo = bottom - 2 * L - eps, bandHi = top + 2 * L + eps;
    const auto inside = [&](double x) { return x >= bandLo && x <= bandHi; };
    // The first price only sets the side. Even inside the band it opens no visit, since there is
    // no approach to judge.
    if (!hasLast) {
        lastPrice = p;
        hasLast = true;
        return;
    }
    if (state == Idle || state == AfterBreak) {
        const bool lastIn = inside(lastPrice), nowIn = inside(p);
        // This branch does not return: the entering price goes on to the checks below and may end
        // the visit at once. A drop from 50.10 to 49.98 on a 50.00 level is an entry and a break
        // in one print.
        if (!lastIn && nowIn) {
            touchStartMs = t;
            fromAbove = lastPrice > (top + bottom) / 2;
            isRetest = state == AfterBreak;
            entryPrice = p;
            peakReactionTicks = 0;
            peakMfeTicks = 0;
            state = AtLevel;
        } else if (!lastIn && !nowIn) {
            const bool down = lastPrice > bandHi && p < bandLo;
            const bool up = lastPrice < bandLo && p > bandHi;
            // One print jumped the whole band, so there was no entry price; mfeTicks is measured
            // from the level's far side instead. From 50.05 to 49.95 across 50.00 gives 5.
            if (down || up) {
                LevelTouchRow row;
                row.tsMs = t;
                row.kind = state == AfterBreak ? TouchKind::Retest : TouchKind::Broken;
                row.price = p;
                row.reactionTicks = 0;
                row.mfeTicks = down ? (bottom - p) / L : (p - top) / L;
                row.source = source;
                row.timeAtLevelMs = 0;
                state = AfterBreak;
                emitRow(row);
            }
            lastPrice = p;
            return;
        } else {
            lastPrice = p;
            return;
        }
    }
    // At the level: follow the visit's depth and the best move back from it.
    double reactionNow = 0;
    if (fromAbove) {
        // Depth is the furthest move past the entry, and reaction the way back from there.
        // Entering at 50.02, dipping to 49.99 and leaving at 50.03 gives a depth of 3 and a
        // reaction of 4 ticks, which is Respected; a dip only to 50.00 gives 3, a Touch.
        peakMfeTicks = std::max(peakMfeTicks, (entryPrice - std::min(entryPrice, p)) / L);
        const double deepest = entryPrice - peakMfeTicks * L;
        reactionNow = (p - deepest) / L;
    } else {
        peakMfeTicks = std::max(peakMfeTicks, (std::max(entryPrice, p) - entryPrice) / L);
        const double deepest = entryPrice + peakMfeTicks * L;
        reactionNow = (deepest - p) / L;
    }
    peakReactionTicks = std::max(peakReactionTicks, reactionNow);
    // The break lines take the band's tolerance: a print two ticks beyond is the break even
    // where the level less two ticks is a hair past that print in binary (50.01 - 0.02).
    const bool broke = fromAbove ? p <= bottom - 2 * L + eps : p >= top + 2 * L - eps;
    const bool rejected = fromAbove ? p > top + 2 * L + eps : p < bottom - 2 * L - eps;
    if (broke || rejected) {
        LevelTouchRow row;
        row.tsMs = t;
        // Retest takes precedence over the outcome, which then shows only in the next state:
        // another break leads to one more retest, a rejection back to Idle.
        if (isRetest)
            row.kind = TouchKind::Retest;
        else if (broke)
            row.kind = TouchKind::Broken;
        else
            row.kind = peakReactionTicks >= kRespectTicks ? TouchKind::Respected : TouchKind::Touch;
        row.price = p;
        row.reactionTicks = peakReactionTicks;
        row.mfeTicks = peakMfeTicks;
        row.timeAtLevelMs = t - touchStartMs;
        row.source = source;
        state = broke ? AfterBreak : Idle;
        // Must follow the filling of the row, since it zeroes the peaks and the start time copied
        // there.
        clearVisit();
        emitRow(row);
    }
    lastPrice = p;
    hasLast = true;
}

} // namespace quorvane
