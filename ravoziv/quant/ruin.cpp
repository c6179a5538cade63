// Risk of ruin; see ruin.h.
#include "quant/ruin.h"

#include <algorithm>
#include <cmath>

namespace quorvane::ruin {

double edgePerTrade(const Edge& e) {
    // 40 % at 1.5R against 1R is no edge at all, but in floating point it comes out 1e-16 above
    // zero: without this an even bet would read as a tiny edge with a ruin just below certain.
    const double g = e.winRate * e.winR - (1 - e.winRate) * e.lossR;
    return std::abs(g) < 1e-12 ? 0.0 : g;
}

double sigmaPerTrade(const Edge& e) {
    const double g = edgePerTrade(e);
    return std::sqrt(e.winRate * (e.winR - g) * (e.winR - g) + (1 - e.winRate) * (e.lossR + g) * (e.lossR + g));
}

double closedFormRuin(const Edge& e) {
    const double g = edgePerTrade(e);
    if (g <= 0)
        return 1.0;
    const double q = std::clamp((1 - g) / (1 + g), 0.0, 1.0);
    return std::pow(q, 1.0 / std::max(e.risk, 1e-6));
}

Result simulate(const Edge& e, std::uint64_t seed, int runs, const std::function<bool()>& stop) {
    Result out;
    out.edge = e;
    out.g = edgePerTrade(e);
    out.sigma = sigmaPerTrade(e);
    out.closedForm = closedFormRuin(e);
    std::mt19937_64 rng(seed);
    const double up = 1 + e.risk * e.winR;
    const double down = 1 - e.risk * e.lossR;
    std::int64_t ruined = 0, hit = 0, ruinTrades = 0, hitTrades = 0;
    for (int run = 0; run < runs; ++run) {
        if (stop && stop()) {
            out.stopped = true;
            return out;
        }
        double equity = 1.0;
        double cumR = 0.0;
        for (int k = 1; k <= e.horizon; ++k) {
            const bool win = uniform(rng) < e.winRate;
            equity *= win ? up : down;
            if (equity <= 0.01) {
                ++ruined;
                ruinTrades += k;
                break;
            }
            cumR += win ? e.winR : -e.lossR;
            if (cumR >= e.targetR) {
                ++hit;
                hitTrades += k;
                break;
            }
        }
        if (run == 0) {
            // A copy draws the sample walk; the runs go on with the generator itself.
            std::mt19937_64 walk = rng;
            const int n = std::min(e.horizon, kSamplePathMax);
            out.samplePath.reserve(std::size_t(n));
            double r = 0.0;
            for (int k = 0; k < n; ++k) {
                r += uniform(walk) < e.winRate ? e.winR : -e.lossR;
                out.samplePath.push_back(r);
            }
        }
    }
    out.mcRuin = runs > 0 ? double(ruined) / runs : 0.0;
    out.mcTarget = runs > 0 ? double(hit) / runs : 0.0;
    out.meanTradesToRuin = ruined > 0 ? ruinTrades / ruined : -1;
    out.meanTradesToTarget = hit > 0 ? hitTrades / hit : -1;
    return out;
}

} // namespace quorvane::ruin
