// A two-state Gaussian hidden Markov model of log returns for the regime window: starting values
// split at the median absolute return, Baum-Welch iterations with scaling (state 0 relabelled to
// the calmer state after each), and the Viterbi path in logarithms.
#pragma once

#include <vector>

namespace quorvane::hmm {

inline constexpr int kIterations = 30;

struct Model {
    double mu[2] = {0.0, 0.0};
    double sigma[2] = {0.01, 0.03};
    double A[4] = {0.95, 0.05, 0.1, 0.9}; // row-major, A[2i + j] from i to j
    double pi[2] = {0.5, 0.5};
};

// Gaussian density with sigma floored at 1e-9.
double density(const Model& m, int state, double r);
Model initial(const std::vector<double>& returns);
// One expectation-maximisation step (returns must not be empty).
void iterate(Model& m, const std::vector<double>& returns);
Model fit(const std::vector<double>& returns, int iterations = kIterations);
// Back-pointers prefer state 0 on ties, the final state prefers state 1.
std::vector<int> viterbi(const Model& m, const std::vector<double>& returns);
// The Viterbi score of one path (logs of max(value, 1e-300)).
double pathScore(const Model& m, const std::vector<double>& returns, const std::vector<int>& path);
// p0 = A10 / (A01 + A10), 0.5 when that sum is at most 1e-9.
double stationaryCalm(const Model& m);

} // namespace quorvane::hmm
