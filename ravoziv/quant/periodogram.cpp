// The periodogram; see periodogram.h.
#include "quant/periodogram.h"

#include <algorithm>
#include <cmath>

#include "quant/logstep.h"

namespace quorvane::periodogram {

// Takes the newest log returns, removes their mean, measures the power at each frequency bin and
// picks the two strongest. compute gets the sample size from returnsFor, hands the returns to
// dftPower and ranks the bins. Bin k completes k cycles over the n returns, so period gives its
// length in bars.
int returnsFor(int bars, int length) {
    const int cap = std::min(bars - 1, length);
    if (cap < 1)
        return 0;
    int n = 1;
    while (n * 2 <= cap)
        n *= 2;
    return n;
}

std::vector<double> dftPower(const std::vector<double>& x) {
    const int n = int(x.size());
    std::vector<double> power(std::size_t(n / 2), 0.0);
    for (int k = 1; k < n / 2; ++k) {
        double re = 0, im = 0;
        for (int j = 0; j < n; ++j) {
            const double angle = 2.0 * M_PI * k * j / n;
            re += x[std::size_t(j)] * std::cos(angle);
            im += x[std::size_t(j)] * std::sin(angle);
        }
        power[std::size_t(k)] = re * re + im * im;
    }
    return power;
}

Spectrum compute(const std::vector<double>& closes, int length) {
    Spectrum s;
    const int m = int(closes.size());
    if (m < 20)
        return s;
    const int n = returnsFor(m, length);
    // A length below 2 ends here; power would be empty, yet the share reads an entry even without
    // a peak.
    if (n < 2)
        return s;
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        // n is at most m - 1, so the index starts at 0 or later: 250 closes at length 256 use 128
        // returns, from closes 121 to 249.
        const double a = closes[std::size_t(m - n - 1 + j)];
        const double b = closes[std::size_t(m - n + j)];
        x[std::size_t(j)] = quantmath::logStep(a, b);
    }
    double mean = 0;
    for (double v : x)
        mean += v;
    mean /= n;
    for (double& v : x)
        v -= mean;
    s.n = n;
    s.power = dftPower(x);
    double best = 0, runner = 0;
    for (int k = 1; k < n / 2; ++k) {
        const double p = s.power[std::size_t(k)];
        // On a tie the lower bin stays the peak.
        if (p > best) {
            s.second = s.peak;
            runner = best;
            s.peak = k;
            best = p;
        } else if (p > runner) {
            s.second = k;
            runner = p;
        }
    }
    double total = 0;
    for (double p : s.power)
        total += p;
    s.share = total > 1e-15 ? 100.0 * s.power[std::size_t(s.peak)] / total : 0.0;
    return s;
}

double period(int n, int bin) { return n < 1 || bin < 1 ? 0.0 : double(n) / bin; }

} // namespace quorvane::periodogram
