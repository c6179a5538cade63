// The two-leg start of the quant windows; see TwoLegDays.h.
#include "quant/TwoLegDays.h"

#include "quant/pairstats.h"

namespace quorvane {

// Asks pairDailyLegs for two legs matched by day and turns its outcome into the state the windows
// branch on. Coverage and the dropped count are copied before the switch, so the early returns
// carry them too, while the closes and flat flags are filled only for Paired and otherwise stay
// empty and false.
TwoLegDays readTwoLegDays(const RecentBarsRead& read, std::uint64_t idA, std::uint64_t idB) {
    DailyLegsRequest request;
    request.legA = idA;
    request.legB = idB;
    request.barsPerLeg = kTwoLegBarsRead;
    request.minCoverage = 0.9;
    request.keepLast = kTwoLegDaysKept;
    request.dropNonPositive = true;
    const DailyLegs legs = pairDailyLegs(read, request);
    TwoLegDays out;
    out.coverage = legs.coverage;
    out.dropped = legs.dropped;
    switch (legs.outcome) {
    case DailyLegsOutcome::Refused:
        out.state = TwoLegState::EngineError;
        return out;
    case DailyLegsOutcome::Uncovered:
        // The empty leg is tested first, so it is not reported as NoOverlap when the coverage is
        // zero as well.
        if (legs.barsA == 0 || legs.barsB == 0)
            out.state = TwoLegState::EmptyLeg;
        else if (legs.coverage <= 0.0)
            out.state = TwoLegState::NoOverlap;
        else
            out.state = TwoLegState::LowCoverage;
        return out;
    case DailyLegsOutcome::Paired:
        break;
    }
    out.state = TwoLegState::Paired;
    out.closesA = legs.pairs.valuesA;
    out.closesB = legs.pairs.valuesB;
    out.flatA = pairstats::isFlat(out.closesA);
    out.flatB = pairstats::isFlat(out.closesB);
    return out;
}

} // namespace quorvane
