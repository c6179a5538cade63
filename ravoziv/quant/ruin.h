// Risk of ruin under fixed-fractional risk for a typed trading edge: the closed form and a
// Monte Carlo of trade sequences, with the odds of reaching a profit target in R within a
// horizon. Plain functions, so the window runs them off the GUI thread and the tests seed them.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace quorvane::ruin {

struct Edge {
    double winRate = 0.55; // p, 0..1
    double winR = 1.5;     // average win in R
    double lossR = 1.0;    // average loss in R
    double risk = 0.005;   // share of current equity risked per trade
    double targetR = 50;   // profit target in cumulative R
    int horizon = 1000;    // most trades per run
};

inline constexpr int kRuns = 10000;
inline constexpr int kSamplePathMax = 500;

// p W - (1 - p) L, in R; within 1e-12 of zero it is zero (a break-even edge).
double edgePerTrade(const Edge& e);
// sqrt(p (W - g)^2 + (1 - p) (L + g)^2), in R.
double sigmaPerTrade(const Edge& e);
// 1 for g <= 0, else ((1 - g) / (1 + g)) clamped to [0, 1], to the power 1 / max(r, 1e-6).
double closedFormRuin(const Edge& e);
// One 64-bit output scaled by 2^-64.
inline double uniform(std::mt19937_64& rng) { return double(rng()) * 0x1p-64; }

struct Result {
    Edge edge;
    double closedForm = 1.0;
    double mcRuin = 0.0;
    double mcTarget = 0.0;
    double g = 0.0;
    double sigma = 0.0;
    std::int64_t meanTradesToRuin = -1;   // truncated integer mean; -1 when no run was ruined
    std::int64_t meanTradesToTarget = -1; // likewise for the target
    std::vector<double> samplePath;       // cumulative R of one walk, at most 500 trades
    bool stopped = false;                 // given up because a newer edit superseded it
};

// Runs `runs` sequences from a generator seeded with `seed`; `stop`, when set, is asked between
// runs and ends the work early (the result then says so).
Result simulate(const Edge& e, std::uint64_t seed, int runs = kRuns, const std::function<bool()>& stop = {});

} // namespace quorvane::ruin
