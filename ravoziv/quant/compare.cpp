// The symbol compare figures; see compare.h.
#include "quant/compare.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace quorvane::compare {

namespace {

// The times every leg of the group holds, oldest first, less those where one of them closed at
// or below zero (counted in `bad`).
std::vector<std::int64_t> sharedPositiveTimes(const std::vector<const std::map<std::int64_t, double>*>& group,
                                              std::size_t& bad) {
    std::vector<std::int64_t> times;
    bad = 0;
    // Walking the first leg is enough, since a shared time must be in it, and the map's order
    // makes the result ascending. The group must not be empty.
    for (const auto& [t, c] : *group.front()) {
        bool everywhere = true, positive = c > 0;
        for (std::size_t k = 1; k < group.size() && everywhere; ++k) {
            const auto it = group[k]->find(t);
            everywhere = it != group[k]->end();
            positive = positive && everywhere && it->second > 0;
        }
        // A time that some leg lacks is passed over without counting as bad, whatever the closes
        // there.
        if (!everywhere)
            continue;
        if (positive)
            times.push_back(t);
        else
            ++bad;
    }
    return times;
}

} // namespace

// Loads each usable leg into a map by time, tries the combinations of slots for the best group,
// settles every slot's fate, then trims the winning times and scales the curves from them.
Rebased rebase(const std::array<TimedCloses, 3>& legs, int n) {
    Rebased out;
    std::array<std::map<std::int64_t, double>, 3> byTime;
    unsigned activeMask = 0;
    for (std::size_t s = 0; s < 3; ++s) {
        if (legs[s].size() < 2)
            continue;
        for (const auto& [t, c] : legs[s])
            byTime[s][t] = c; // a time held twice keeps the later close
        activeMask |= 1u << s;
    }
    // Masks ascend A, B, AB, C, AC, BC, ABC: within one size the earlier slots come first, so
    // only a strictly better group replaces the one kept.
    unsigned best = 0;
    int bestSize = 0;
    std::vector<std::int64_t> bestTimes;
    std::size_t bestBad = 0;
    for (unsigned mask = 1; mask < 8; ++mask) {
        // Combinations naming an absent slot are skipped: with only the first and third active
        // (mask 5), masks 1, 4 and 5 are tried.
        if ((mask & activeMask) != mask)
            continue;
        std::vector<const std::map<std::int64_t, double>*> group;
        for (std::size_t s = 0; s < 3; ++s)
            if (mask & (1u << s))
                group.push_back(&byTime[s]);
        std::size_t bad = 0;
        std::vector<std::int64_t> times = sharedPositiveTimes(group, bad);
        if (times.size() < 2)
            continue;
        const int size = int(group.size());
        // Group size outranks the number of times: three legs sharing 2 times beat two legs
        // sharing 200.
        if (size > bestSize || (size == bestSize && times.size() > bestTimes.size())) {
            best = mask;
            bestSize = size;
            bestTimes = std::move(times);
            bestBad = bad;
        }
    }
    for (std::size_t s = 0; s < 3; ++s) {
        if (!(activeMask & (1u << s)))
            continue;
        if (best & (1u << s)) {
            out.fates[s] = Fate::Shown;
            continue;
        }
        // This leg is active but outside the winning group. Its own positive closes decide the
        // reason, so a leg with one good close is not blamed on mismatched times.
        std::size_t positive = 0;
        for (const auto& [t, c] : byTime[s])
            positive += c > 0 ? 1 : 0;
        out.fates[s] = positive < 2 ? Fate::TooFewBars : Fate::NoCommonTimes;
    }
    if (best == 0)
        return out;
    out.dropped = bestBad;
    const std::size_t keep = std::size_t(std::max(n, 0));
    // Erasing from the front keeps the newest times; a negative n counts as 0.
    if (bestTimes.size() > keep)
        bestTimes.erase(bestTimes.begin(), bestTimes.end() - std::ptrdiff_t(keep));
    // An n of 0 or 1 leaves too few times for a curve, so Shown is withdrawn: that fate promises a
    // filled curve.
    if (bestTimes.size() < 2) {
        for (std::size_t s = 0; s < 3; ++s)
            if (out.fates[s] == Fate::Shown)
                out.fates[s] = Fate::NoCommonTimes;
        return out;
    }
    for (std::size_t s = 0; s < 3; ++s) {
        if (out.fates[s] != Fate::Shown)
            continue;
        // The base is above zero because sharedPositiveTimes() let only such times through. Closes
        // of 50 and 55 become 100 and 110.
        const double base = byTime[s].at(bestTimes.front());
        std::vector<double>& curve = out.curves[s];
        for (std::int64_t t : bestTimes)
            curve.push_back(100.0 * byTime[s].at(t) / base);
    }
    return out;
}

std::optional<double> pearson(const std::vector<double>& a, const std::vector<double>& b) {
    const std::size_t m = std::min(a.size(), b.size());
    if (m < 2)
        return std::nullopt;
    // The series are aligned at their ends: with lengths 5 and 3, a is read from index 2 and b
    // from index 0.
    const double* x = a.data() + (a.size() - m);
    const double* y = b.data() + (b.size() - m);
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < m; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= double(m);
    my /= double(m);
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < m; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    // Written as a negated comparison so that a NaN spread is turned away along with a zero one.
    if (!(sxx > 0) || !(syy > 0))
        return std::nullopt;
    const double r = sxy / std::sqrt(sxx * syy);
    if (std::isnan(r))
        return std::nullopt;
    return r;
}

// Curves start at 100, so the last value less 100 is the change in percent: 112 means +12. The
// first curve counted is both leader and laggard until a later one is strictly better or worse, so
// a lone curve holds both places.
Summary summarise(const std::array<std::vector<double>, 3>& curves) {
    Summary s;
    for (int i = 0; i < 3; ++i) {
        const std::vector<double>& c = curves[std::size_t(i)];
        if (c.size() < 2)
            continue;
        ++s.shown;
        const double change = c.back() - 100.0;
        if (s.leader < 0 || change > curves[std::size_t(s.leader)].back() - 100.0)
            s.leader = i;
        if (s.laggard < 0 || change < curves[std::size_t(s.laggard)].back() - 100.0)
            s.laggard = i;
    }
    for (const auto& [i, j] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}}) {
        if (curves[std::size_t(i)].size() < 2 || curves[std::size_t(j)].size() < 2)
            continue;
        const std::optional<double> r = pearson(curves[std::size_t(i)], curves[std::size_t(j)]);
        // A pair without a defined correlation is passed over, so minCorr stays empty if no pair
        // has one.
        if (r && (!s.minCorr || *r < *s.minCorr)) {
            s.minCorr = r;
            s.pair = {i, j};
        }
    }
    return s;
}

} // namespace quorvane::compare
