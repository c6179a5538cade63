// The rolling z-score scan; see anomaly.h.
#include "quant/anomaly.h"

#include <algorithm>
#include <cmath>

#include "quant/logstep.h"

namespace quorvane::anomaly {

namespace {

// Scores each bar's return and volume by their distance, in deviations, from the mean of the bars
// just before, and flags the bars where either reaches the threshold. scan() builds the returns
// and calls zAgainstPreceding() for both series; that call needs i >= w and gives 0 when the
// preceding window hardly varies, with a deviation of 1e-9 or less.
double zAgainstPreceding(const std::vector<double>& v, std::size_t i, std::size_t w) {
    double sum = 0, sq = 0;
    for (std::size_t j = i - w; j < i; ++j) {
        sum += v[j];
        sq += v[j] * v[j];
    }
    const double m = sum / double(w);
    const double s = std::sqrt(std::max(sq / double(w) - m * m, 0.0));
    return s > 1e-9 ? (v[i] - m) / s : 0.0;
}

} // namespace

Scan scan(const std::vector<double>& closes, const std::vector<double>& volumes, int window, double threshold) {
    Scan out;
    const std::size_t n = std::min(closes.size(), volumes.size());
    if (window < 1 || n < std::size_t(window) + 5)
        return out;
    const std::size_t w = std::size_t(window);
    std::vector<double> r(n, 0.0);
    for (std::size_t i = 1; i < n; ++i)
        r[i] = quantmath::logStep(closes[i - 1], closes[i]);
    out.scores.assign(n, 0.0);
    // r[0] is a filler zero, so scoring starts at w + 1, where the window opens on r[1]. With w =
    // 20 and 25 bars, bars 21 to 24 are scored and scanned is 4.
    for (std::size_t i = w + 1; i < n; ++i) {
        const double pz = std::abs(zAgainstPreceding(r, i, w));
        const double vz = std::abs(zAgainstPreceding(volumes, i, w));
        out.scores[i] = std::max(pz, vz);
        const bool p = pz >= threshold, v = vz >= threshold;
        if (p || v)
            out.flags.push_back({int(i), out.scores[i], p && v ? Both : p ? Price : Volume, closes[i], volumes[i]});
    }
    out.scanned = int(n - w - 1);
    out.hasData = true;
    return out;
}

} // namespace quorvane::anomaly
