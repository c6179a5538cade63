// The anomaly detector's rolling z-scores: each bar's log return and volume against the mean and
// population deviation of the W bars before it (the bar itself left out); a bar at or past the
// threshold on either is flagged.
#pragma once

#include <vector>

namespace quorvane::anomaly {

enum Kind { Price = 0, Volume = 1, Both = 2 };

struct Flag {
    int index = 0;     // 0 = the oldest bar
    double peak = 0.0; // the larger absolute z
    int kind = Price;
    double close = 0.0;
    double volume = 0.0;
};

struct Scan {
    std::vector<double> scores; // one per bar, 0 for bars not scored
    std::vector<Flag> flags;    // in bar order
    int scanned = 0;
    bool hasData = false;
};

// No data with fewer than window + 5 bars.
Scan scan(const std::vector<double>& closes, const std::vector<double>& volumes, int window, double threshold);

} // namespace quorvane::anomaly
