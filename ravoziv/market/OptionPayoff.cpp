// The exact payoff at expiry; see OptionPayoff.h.
#include "market/OptionPayoff.h"

#include <algorithm>
#include <cmath>

namespace quorvane::payoff {

namespace {

// Values option and share legs at expiry and finds the extremes and breakevens of their sum. The
// sum bends only at option strikes, so summarise evaluates it at price 0 and at each positive
// strike, then uses the slope for prices beyond the last one.
double perUnit(const ExpiryLeg& leg, double x) {
    switch (leg.kind) {
    case LegKind::Call:
        return std::max(x - leg.strike, 0.0) - leg.premium;
    case LegKind::Put:
        return std::max(leg.strike - x, 0.0) - leg.premium;
    case LegKind::Underlying:
        // A share leg's premium is not read; its cost is the entry price in strike.
        return x - leg.strike;
    }
    return 0.0;
}

} // namespace

double valueAt(const std::vector<ExpiryLeg>& legs, double price) {
    double sum = 0.0;
    for (const ExpiryLeg& leg : legs)
        sum += perUnit(leg, price) * leg.qty;
    return sum;
}

double slopeAbove(const std::vector<ExpiryLeg>& legs) {
    double slope = 0.0;
    // Above the highest strike a put is flat, while calls and shares move one for one.
    for (const ExpiryLeg& leg : legs)
        if (leg.kind != LegKind::Put)
            slope += leg.qty;
    return slope;
}

Summary summarise(const std::vector<ExpiryLeg>& legs) {
    Summary out;
    if (legs.empty())
        return out;
    // Price 0 is the lower end, where a bought put earns the most.
    std::vector<double> kinks{0.0};
    for (const ExpiryLeg& leg : legs)
        if (leg.kind != LegKind::Underlying && leg.strike > 0.0)
            kinks.push_back(leg.strike);
    std::sort(kinks.begin(), kinks.end());
    kinks.erase(std::unique(kinks.begin(), kinks.end()), kinks.end());

    std::vector<double> values;
    values.reserve(kinks.size());
    for (double k : kinks)
        values.push_back(valueAt(legs, k));
    out.maxProfit = *std::max_element(values.begin(), values.end());
    out.maxLoss = *std::min_element(values.begin(), values.end());
    const double slope = slopeAbove(legs);
    out.profitUnlimited = slope > 0.0;
    out.lossUnlimited = slope < 0.0;

    for (std::size_t j = 0; j + 1 < kinks.size(); ++j) {
        const double prev = values[j];
        const double v = values[j + 1];
        if (crosses(prev, v)) {
            // A put bought at strike 100 for 3 is worth 97 at price 0 and -3 at 100, so t is 0.97
            // and the breakeven 97.
            const double t = prev == v ? 0.0 : prev / (prev - v);
            out.breakevens.push_back(kinks[j] + t * (kinks[j + 1] - kinks[j]));
        }
    }
    // Past the highest strike the line runs on with its slope.
    const double last = values.back();
    // A call bought at 100 for 5 ends at -5 with slope 1, which adds 105.
    if (slope != 0.0 && ((last < 0 && slope > 0) || (last > 0 && slope < 0)))
        out.breakevens.push_back(kinks.back() - last / slope);
    return out;
}

} // namespace quorvane::payoff
