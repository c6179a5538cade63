// The two-sided tabular CUSUM of close-to-close log returns for the change-point window: a
// change point is the bar that closes the return where either sum first passes h sigma; both
// sums then restart from zero and, when a whole window of returns follows, the reference mean
// and sigma are re-estimated over it.
#pragma once

#include <vector>

namespace quorvane::cusum {

struct Run {
    std::vector<double> plus; // one per return; the reference window's entries stay 0
    std::vector<double> minus;
    std::vector<int> points; // bar indices, in order of detection
    double sigma = 0.0;      // the reference sigma in force at the end
    double threshold = 0.0;  // h x sigma
    double lastPlus = 0.0;
    double lastMinus = 0.0;
};

// Empty when there are fewer than window + 5 closes.
Run run(const std::vector<double>& closes, double k, double h, int window);

enum class State { UpShift, DownShift, Drift, Stable };
// The latest state from the last sums against the threshold (which must be above zero).
State classify(const Run& r);

} // namespace quorvane::cusum
