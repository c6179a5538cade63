// European option price and greeks under Black-Scholes, and the implied volatility solver.
#pragma once

#include "quorvane_engine.h"

#include <optional>

namespace quorvane_engine_ffi::greeks {

double norm_cdf(double x) noexcept;
double norm_pdf(double x) noexcept;

QuorvaneGreeks compute_bs_greeks(double spot, double strike, double years, double vol, double rate,
                                 bool is_call) noexcept;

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

} // namespace quorvane_engine_ffi::greeks
