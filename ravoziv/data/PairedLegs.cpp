// Two legs paired by day; see PairedLegs.h.
#include "data/PairedLegs.h"

#include <algorithm>

#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "market/BarTime.h"

namespace quorvane {

// The returned callback keeps a reference to `engine`, so the handle must outlive it. An
// EngineError becomes nullopt, which pairDailyLegs reports as Refused; other exceptions pass
// through.
RecentBarsRead recentBarsOf(EngineHandle& engine) {
    return [&engine](std::size_t count, std::uint64_t id) -> std::optional<std::vector<QuorvaneBar>> {
        try {
            return engine.getRecentBars(count, id);
        } catch (const EngineError&) {
            return std::nullopt;
        }
    };
}

std::vector<TimedValue> closeSamples(const std::vector<QuorvaneBar>& bars) {
    std::vector<TimedValue> out;
    out.reserve(bars.size());
    for (const QuorvaneBar& b : bars)
        out.push_back({barTimeSeconds(b.time), b.close});
    return out;
}

// Only the smaller unmatched count weighs against the match, so extra history on one leg costs
// nothing: 90 matched with 10 and 200 unmatched gives 90 / 100 = 0.9. With a zero denominator the
// result is 0.
double pairCoverage(const PairedSeries& series) {
    const double matched = double(series.matched);
    const double denominator = matched + double(std::min(series.unmatchedA, series.unmatchedB));
    return denominator > 0 ? matched / denominator : 0.0;
}

// Compacts the three arrays in place, keeping their order and alignment; `kept` never passes `i`,
// so no unread day is overwritten. Returns the number removed and leaves `matched` as it was.
std::size_t dropNonPositiveDays(PairedSeries& series) {
    std::size_t kept = 0;
    const std::size_t n = series.times.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The negated comparison also drops NaN, which `<= 0.0` would let through.
        if (!(series.valuesA[i] > 0.0) || !(series.valuesB[i] > 0.0))
            continue;
        series.times[kept] = series.times[i];
        series.valuesA[kept] = series.valuesA[i];
        series.valuesB[kept] = series.valuesB[i];
        ++kept;
    }
    series.times.resize(kept);
    series.valuesA.resize(kept);
    series.valuesB.resize(kept);
    return n - kept;
}

DailyLegs pairDailyLegs(const RecentBarsRead& read, const DailyLegsRequest& request) {
    DailyLegs out;
    if (!read) {
        out.outcome = DailyLegsOutcome::Refused;
        return out;
    }
    const std::optional<std::vector<QuorvaneBar>> a = read(request.barsPerLeg, request.legA);
    // Leg B is not requested once leg A has failed.
    const std::optional<std::vector<QuorvaneBar>> b = a ? read(request.barsPerLeg, request.legB) : std::nullopt;
    if (!a || !b) {
        out.outcome = DailyLegsOutcome::Refused;
        return out;
    }
    out.barsA = a->size();
    out.barsB = b->size();
    PairedSeries all = pairByTime(closeSamples(*a), closeSamples(*b), JoinGrid::Day);
    const double matched = double(all.matched);
    const double denominator = matched + double(std::min(all.unmatchedA, all.unmatchedB));
    out.coverage = pairCoverage(all);
    if (denominator <= 0 || out.coverage < request.minCoverage)
        return out;
    out.outcome = DailyLegsOutcome::Paired;
    // Dropping comes before the tail is cut, so dropped days don't use up `keepLast`. Coverage is
    // already set and still counts them.
    if (request.dropNonPositive)
        out.dropped = dropNonPositiveDays(all);
    out.pairs = tailOf(all, request.keepLast);
    return out;
}

} // namespace quorvane
