// Black-Scholes formulas with the Abramowitz-Stegun 7.1.26 normal distribution, and a
// Newton solver for implied volatility that falls back to bisection where vega vanishes.
#include "quorvane/engine/greeks.h"

#include <algorithm>
#include <cmath>

namespace quorvane_engine_core::greeks {

namespace {

// E of the rational approximation for |x|; N(x) = (1 ± E) / 2.
double erf_part(double x) noexcept {
    const double z = std::fabs(x) / 1.4142135623730951;
    const double t = 1.0 / (1.0 + 0.3275911 * z);
    return 1.0 - t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429)))) *
                     std::exp(-z * z);
}

// N(-x) from the same E of |x|.
double norm_cdf_neg(double x) noexcept {
    const double e = erf_part(x);
    return x > 0 ? (1.0 - e) / 2.0 : (1.0 + e) / 2.0;
}

constexpr double kMinVol = 0.001;
constexpr double kMaxVol = 5.0;

double clamp_vol(double v) noexcept { return std::clamp(v, kMinVol, kMaxVol); }

} // namespace

double norm_cdf(double x) noexcept {
    const double e = erf_part(x);
    return x >= 0 ? (1.0 + e) / 2.0 : (1.0 - e) / 2.0;
}

double norm_pdf(double x) noexcept { return 0.3989422804014327 * std::exp(-x * x / 2.0); }

Greeks compute_bs_greeks(double S, double K, double T, double sigma, double r, bool is_call) noexcept {
    Greeks g{};
    if (S <= 0 || K <= 0)
        return g;
    if (T <= 0 || sigma <= 0) {
        if (is_call) {
            g.delta = S >= K ? 1.0 : 0.0;
            g.price = std::max(S - K, 0.0);
        } else {
            g.delta = S <= K ? -1.0 : 0.0;
            g.price = std::max(K - S, 0.0);
        }
        return g;
    }
    const double sqrt_t = std::sqrt(T);
    const double disc = std::exp(-r * T);
    const double D = K * disc;
    const double d1 = (std::log(S / K) + T * (r + sigma * sigma / 2.0)) / (sigma * sqrt_t);
    const double d2 = d1 - sigma * sqrt_t;
    const double pdf1 = norm_pdf(d1);
    const double decay = -S * pdf1 * sigma / (2.0 * sqrt_t);
    double theta_year;
    if (is_call) {
        const double n1 = norm_cdf(d1), n2 = norm_cdf(d2);
        g.delta = n1;
        g.price = S * n1 - D * n2;
        g.rho = K * T * disc * n2;
        theta_year = decay - r * D * n2;
    } else {
        const double nm1 = norm_cdf_neg(d1), nm2 = norm_cdf_neg(d2);
        g.delta = norm_cdf(d1) - 1.0;
        g.price = D * nm2 - S * nm1;
        g.rho = -K * T * disc * nm2;
        theta_year = decay + r * D * nm2;
    }
    g.gamma = pdf1 / (S * sigma * sqrt_t);
    g.theta = theta_year / 365.0;
    g.vega = S * pdf1 * sqrt_t;
    return g;
}

std::optional<IvSolution> solve_iv_detailed(double S, double K, double T, double r, bool is_call, double P) noexcept {
    if (!(S > 0) || !(K > 0) || !(T > 0) || !std::isfinite(P))
        return std::nullopt;
    const double D = K * std::exp(-r * T);
    if (is_call) {
        if (P < std::max(S - D, 0.0) - 1e-9 || P > S + 1e-9)
            return std::nullopt;
    } else {
        if (P < std::max(D - S, 0.0) - 1e-9 || P > D + 1e-9)
            return std::nullopt;
    }
    double sigma = clamp_vol(std::max(std::sqrt(6.283185307179586 / T) * P / S, 0.05));
    for (int step = 0; step < 50; ++step) {
        const Greeks g = compute_bs_greeks(S, K, T, sigma, r, is_call);
        if (std::fabs(g.price - P) < 1e-8)
            return IvSolution{sigma, IvPath::Newton, step};
        if (g.vega < 1e-10)
            break;
        const double next = clamp_vol(sigma - (g.price - P) / g.vega);
        if (std::fabs(next - sigma) < 1e-10) {
            // A step held at either end of the range by the clamp has not found the premium: it
            // needs more than 500 % (a 0DTE quote left wide, say) or less than 0.1 % (an
            // at-the-money quote left at a few ticks), and 5.0 or 0.001 would read as solved
            // while it reprices far off. Bisection then ends without a solution.
            if ((next == kMaxVol || next == kMinVol) && std::fabs(g.price - P) >= 1e-7)
                break;
            return IvSolution{next, IvPath::Newton, step + 1};
        }
        sigma = next;
    }
    double lo = kMinVol, hi = kMaxVol;
    for (int step = 0; step < 50; ++step) {
        const double mid = (lo + hi) / 2.0;
        const double price = compute_bs_greeks(S, K, T, mid, r, is_call).price;
        if (std::fabs(price - P) < 1e-7)
            return IvSolution{mid, IvPath::Bisection, step};
        if (price < P)
            lo = mid;
        else
            hi = mid;
    }
    return std::nullopt;
}

std::optional<double> solve_iv(double S, double K, double T, double r, bool is_call, double P) noexcept {
    const auto s = solve_iv_detailed(S, K, T, r, is_call, P);
    return s ? std::optional<double>(s->vol) : std::nullopt;
}

} // namespace quorvane_engine_core::greeks
