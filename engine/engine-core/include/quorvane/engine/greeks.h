// European option price and greeks under Black-Scholes, and the implied volatility solver.
#pragma once

#include <optional>

namespace quorvane_engine_core::greeks {

// Same fields and order as the exported greeks record, so the export copies it member by member.
struct Greeks {
    double delta = 0;
    double gamma = 0;
    double theta = 0; // per calendar day
    double vega = 0;  // per 1.00 of volatility
    double rho = 0;   // per 1.00 of rate
    double price = 0;
};

double norm_cdf(double x) noexcept;
double norm_pdf(double x) noexcept;

Greeks compute_bs_greeks(double spot, double strike, double years, double vol, double rate, bool is_call) noexcept;

// Which stage produced a solution; exposed for tests and diagnostics.
enum class IvPath { Newton, Bisection };
struct IvSolution {
    double vol;
    IvPath path;
    int newton_steps;
};

std::optional<IvSolution> solve_iv_detailed(double spot, double strike, double years, double rate, bool is_call,
                                            double price) noexcept;
std::optional<double> solve_iv(double spot, double strike, double years, double rate, bool is_call,
                               double price) noexcept;

} // namespace quorvane_engine_core::greeks
