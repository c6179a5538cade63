// Geometric Brownian price paths for the Monte Carlo window: daily steps from typed drift and
// volatility, standard normals by the polar method over the 64-bit Mersenne Twister, the
// empirical percentile cone and the share of paths that touch a barrier.
#pragma once

#include <cstddef>
#include <functional>
#include <random>
#include <vector>

namespace quorvane::gbm {

struct Params {
    double spot = 100;
    double mu = 0.08;    // annual drift
    double sigma = 0.25; // annual volatility
    int days = 30;       // trading days
    int paths = 200;
    double barrier = 110;
};

// Standard normal deviates by the polar method: u, v in [-1, 1) from one 64-bit output each
// (scaled by 2^-64, mapped to 2x - 1), pairs outside the unit disc or at its centre rejected;
// the u deviate is returned first and the v deviate on the next call.
class PolarNormal {
public:
    explicit PolarNormal(std::mt19937_64& rng) : m_rng(rng) {}
    double next();

private:
    std::mt19937_64& m_rng;
    bool m_hasSpare = false;
    double m_spare = 0.0;
};

struct Fan {
    std::vector<std::vector<double>> paths; // days + 1 prices each, element 0 the spot
    std::vector<double> p10, p16, p50, p84, p90;
    double touch = 0.0;
};

// min(count - 1, floor(count x q)).
std::size_t percentileIndex(std::size_t count, double q);
// The barrier is an upper one above the spot, else a lower one (a barrier at the spot is
// lower); only daily prices touch it, never the spot itself.
// `stopped`, asked before each path, ends a simulation nobody waits for any more: it then
// returns no fan.
Fan simulate(const Params& params, std::mt19937_64& rng, const std::function<bool()>& stopped = {});

} // namespace quorvane::gbm
