// Whether the trailing stop may send one stop-modify now: a pure decision over a plain record
// the window fills from its state, the refusals tested in a fixed order so the most basic
// reason wins. Beside it the same-instrument rule, the tick snap of a trail level, and the
// named cases the gate's self-test runs.
#pragma once

#include "market/SymbolMatch.h"

#include <QString>

#include <cstdint>

namespace quorvane {

// A record nobody filled in refuses: the kill switch and the lockout default to on.
struct TrailGateIn {
    bool armed = false;
    QString disarmReason;
    bool killSwitch = true;
    bool riskLockout = true;
    bool tradingArmed = false;
    bool positionKnown = false;
    int32_t positionQty = 0;
    bool markValid = false;
    double markPrice = 0;
    int64_t markMs = 0;
    bool bookKnown = false;
    int32_t stopCount = 0;
    int32_t unclassifiedStops = 0;
    uint64_t pendingModifyId = 0;
    bool trailLong = true;
    bool barsLoaded = false;
    bool levelValid = false;
    int64_t computedAtMs = 0;
    int64_t lastBarMs = 0;
    int64_t barIntervalMs = 0;
    bool targetValid = false;
    double targetPrice = 0;
    double workingStopPrice = 0;
    double tickSize = 0;
    int64_t lastMoveMs = 0;
    int64_t nowMs = 0;
    // The contract whose bars the trail reads when it is not the window's own symbol (a window
    // on ES protecting ESM6); named in the refusal when those bars are missing.
    QString barsSymbol;
};

// Empty: send. Anything else is the refusal the trader sees.
QString gateTrail(const TrailGateIn& in);

// The form in which the trail compares symbols: trimmed, upper case.
QString trailSymbolKey(const QString& symbol);

// A trail level on the tick grid, never tighter than the level: a long stop rounds down, a
// short stop up; a level within 1e-9 of a tick stays on it. NaN without a level or a tick.
double snapTrailLevel(double level, double tick, bool longSide);

// The self-test's two settings: an open long of 1 at a mark of 5000 with its stop at 4985 and a
// target of 4990 (tick 0.25, one-minute bars, everything fresh at 1 700 000 000 000 ms), and
// its short mirror (stop 5015, target 5010). Both send.
TrailGateIn trailGateLongBase();
TrailGateIn trailGateShortBase();

// The gate's named cases: one "trailgate: PASS|FAIL <name>" line each to standard error and a
// closing "trailgate: <n> failure(s)" line; returns the failures.
int runTrailGateCases();

} // namespace quorvane
