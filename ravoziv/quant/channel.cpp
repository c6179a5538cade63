// The regression channel's fit; see channel.h.
#include "quant/channel.h"

#include <algorithm>
#include <cmath>

namespace quorvane::channel {

Fit fit(const std::vector<double>& y) {
    Fit f;
    const std::size_t n = y.size();
    if (n == 0)
        return f;
    const double L = double(n);
    double sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = double(i);
        sx += x;
        sy += y[i];
        sxy += x * y[i];
        sxx += x * x;
    }
    const double d = L * sxx - sx * sx;
    f.b = std::abs(d) > 1e-12 ? (L * sxy - sy * sx) / d : 0.0;
    f.a = (sy - f.b * sx) / L;
    const double mean = sy / L;
    double ssRes = 0, ssTot = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double r = y[i] - (f.a + f.b * double(i));
        ssRes += r * r;
        ssTot += (y[i] - mean) * (y[i] - mean);
    }
    f.sigma = std::sqrt(std::max(ssRes / L, 0.0));
    // The floors are in the prices' own size where those are under one: a coin at 0.0000004
    // moves a billionth a bar, and floors set for a share read its channel as constant.
    const double size = std::clamp(std::abs(mean), 1e-12, 1.0);
    f.r2 = ssTot > 1e-12 * size * size ? 1 - ssRes / ssTot : 0.0;
    f.bps = mean > 0 ? f.b / mean * 10000.0 : 0.0;
    f.z = (y.back() - (f.a + f.b * (L - 1))) / std::max(f.sigma, 1e-9 * size);
    return f;
}

} // namespace quorvane::channel
