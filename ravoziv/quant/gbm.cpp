// Geometric Brownian paths; see gbm.h.
#include "quant/gbm.h"

#include <algorithm>
#include <cmath>

namespace quorvane::gbm {

// Simulates daily price paths, then draws from them percentile bands and the share that touch a
// barrier. simulate() takes its shocks from PolarNormal, whose next() makes normal draws in pairs,
// returning one and holding the other for the following call. The bands need every path complete,
// since each day is sorted across all of them.
double PolarNormal::next() {
    if (m_hasSpare) {
        m_hasSpare = false;
        return m_spare;
    }
    for (;;) {
        const double u = 2.0 * (double(m_rng()) * 0x1p-64) - 1.0;
        const double v = 2.0 * (double(m_rng()) * 0x1p-64) - 1.0;
        const double s = u * u + v * v;
        // Only points inside the unit circle are used, and s = 0 is refused because the factor
        // divides by s and takes its logarithm.
        if (s > 1.0 || s == 0.0)
            continue;
        const double factor = std::sqrt(-2.0 * std::log(s) / s);
        m_spare = v * factor;
        m_hasSpare = true;
        return u * factor;
    }
}

std::size_t percentileIndex(std::size_t count, double q) {
    if (count == 0)
        return 0;
    // 500 values at q = 0.5 give index 250; the cap keeps q = 1 on the last element.
    return std::min(count - 1, std::size_t(std::floor(double(count) * q)));
}

Fan simulate(const Params& prm, std::mt19937_64& rng, const std::function<bool()>& stopped) {
    Fan fan;
    const int days = std::max(prm.days, 0);
    const int paths = std::max(prm.paths, 0);
    // Half the variance comes off the drift because the exponential of a normal step raises the
    // mean by that much.
    const double m = (prm.mu - prm.sigma * prm.sigma / 2) / 252.0;
    const double s = prm.sigma / std::sqrt(252.0);
    PolarNormal normal(rng);
    // A barrier at or below the spot counts as touched when the price falls to it.
    const bool upper = prm.barrier > prm.spot;
    int touching = 0;
    fan.paths.assign(std::size_t(paths), std::vector<double>(std::size_t(days) + 1, prm.spot));
    for (std::vector<double>& path : fan.paths) {
        // Asked once per path; a stop discards the paths already made and returns an empty Fan.
        if (stopped && stopped())
            return {};
        bool touched = false;
        for (int d = 1; d <= days; ++d) {
            path[std::size_t(d)] = path[std::size_t(d - 1)] * std::exp(m + s * normal.next());
            const double price = path[std::size_t(d)];
            touched = touched || (upper ? price >= prm.barrier : price <= prm.barrier);
        }
        touching += touched ? 1 : 0;
    }
    fan.touch = double(touching) / double(std::max(paths, 1));
    std::vector<double>* series[] = {&fan.p10, &fan.p16, &fan.p50, &fan.p84, &fan.p90};
    const double quantiles[] = {0.10, 0.16, 0.50, 0.84, 0.90};
    for (std::vector<double>* out : series)
        out->resize(std::size_t(days) + 1);
    std::vector<double> day(static_cast<std::size_t>(paths));
    // With no paths the loop is skipped and the bands keep their days + 1 zeros.
    for (int d = 0; d <= days && paths > 0; ++d) {
        for (int i = 0; i < paths; ++i)
            day[std::size_t(i)] = fan.paths[std::size_t(i)][std::size_t(d)];
        std::sort(day.begin(), day.end());
        for (int k = 0; k < 5; ++k)
            (*series[k])[std::size_t(d)] = day[percentileIndex(day.size(), quantiles[k])];
    }
    return fan;
}

} // namespace quorvane::gbm
