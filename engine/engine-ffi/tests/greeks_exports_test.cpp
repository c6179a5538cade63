// The option exports against an independent Black-Scholes (exact normal via erfc), and the
// implied volatility export's round trip and bounds.
#include "quorvane/engine/greeks.h"
#include "quorvane_engine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace greeks = quorvane_engine_core::greeks;

namespace {

// Reference model written from the textbook formulas, not from the engine's code.
struct Ref {
    double delta, gamma, theta, vega, rho, price;
};
double N(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double phi(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * M_PI); }
Ref reference(double S, double K, double T, double v, double r, bool call) {
    const double d1 = (std::log(S / K) + (r + 0.5 * v * v) * T) / (v * std::sqrt(T));
    const double d2 = d1 - v * std::sqrt(T);
    const double df = std::exp(-r * T);
    Ref o{};
    o.gamma = phi(d1) / (S * v * std::sqrt(T));
    o.vega = S * phi(d1) * std::sqrt(T);
    if (call) {
        o.price = S * N(d1) - K * df * N(d2);
        o.delta = N(d1);
        o.rho = K * T * df * N(d2);
        o.theta = (-S * phi(d1) * v / (2 * std::sqrt(T)) - r * K * df * N(d2)) / 365.0;
    } else {
        o.price = K * df * N(-d2) - S * N(-d1);
        o.delta = N(d1) - 1;
        o.rho = -K * T * df * N(-d2);
        o.theta = (-S * phi(d1) * v / (2 * std::sqrt(T)) + r * K * df * N(-d2)) / 365.0;
    }
    return o;
}

QuorvaneGreeks compute(double S, double K, double T, double v, double r, bool call) {
    QuorvaneGreeks g{};
    EXPECT_EQ(quorvane_compute_greeks(S, K, T, v, r, call, &g), QUORVANE_OK);
    return g;
}

TEST(Greeks, MatchTheReferenceModelOverAGrid) {
    // The engine's normal distribution is a rational approximation (error about 1e-7), so
    // values agree to that order scaled by the money amounts involved.
    for (double S : {50.0, 100.0, 5827.25})
        for (double m : {0.7, 0.95, 1.0, 1.1, 1.4})
            for (double T : {2.0 / 365, 30.0 / 365, 1.0, 3.0})
                for (double v : {0.08, 0.2, 0.6, 1.5})
                    for (bool call : {true, false}) {
                        const double K = S * m, r = 0.04;
                        const auto g = compute(S, K, T, v, r, call);
                        const auto e = reference(S, K, T, v, r, call);
                        const double tol = 2e-6 * S;
                        EXPECT_NEAR(g.price, e.price, tol);
                        EXPECT_NEAR(g.delta, e.delta, 2e-6);
                        EXPECT_NEAR(g.gamma, e.gamma, 1e-9 + 1e-9 * e.gamma);
                        EXPECT_NEAR(g.vega, e.vega, 1e-9 * S);
                        EXPECT_NEAR(g.theta, e.theta, tol * (1 + 1 / T) / 365);
                        EXPECT_NEAR(g.rho, e.rho, tol * T);
                    }
}

TEST(Greeks, KnownContract) {
    const auto c = compute(5827.25, 5825, 30.0 / 365, 0.2, 0.05, true);
    EXPECT_NEAR(c.delta, 0.5426, 5e-5);
    EXPECT_NEAR(c.gamma, 0.001187, 5e-7);
    EXPECT_NEAR(c.theta, -2.622, 5e-4);
    EXPECT_NEAR(c.vega, 662.67, 5e-3);
    EXPECT_NEAR(c.rho, 247.86, 5e-3);
    EXPECT_NEAR(c.price, 146.46, 5e-3);
    const auto p = compute(5827.25, 5825, 30.0 / 365, 0.2, 0.05, false);
    EXPECT_DOUBLE_EQ(p.delta, c.delta - 1);
    EXPECT_NEAR(p.theta, -1.827, 5e-4);
    EXPECT_NEAR(p.rho, -228.94, 5e-3);
    EXPECT_NEAR(p.price, 120.32, 5e-3);
}

TEST(Greeks, PutsAndCallsKeepParityIntoTheLastMinutes) {
    // C - P = S - K e^(-rT) and delta(C) - delta(P) = 1, from a month out down to the last
    // minute of an expiry day, deep in and out of the money, at a zero and a negative rate;
    // every figure finite, and the prices at least the discounted intrinsic value.
    const double minute = 1.0 / (365 * 24 * 60);
    for (double T : {30.0 / 365, 1.0 / 365, 60 * minute, 5 * minute, minute})
        for (double m : {0.5, 0.97, 1.0, 1.03, 2.0})
            for (double r : {0.05, 0.0, -0.01}) {
                const double S = 100, K = S * m, v = 0.25;
                const auto c = compute(S, K, T, v, r, true);
                const auto p = compute(S, K, T, v, r, false);
                const double D = K * std::exp(-r * T);
                for (double f : {c.delta, c.gamma, c.theta, c.vega, c.rho, c.price, p.delta, p.gamma, p.theta, p.vega,
                                 p.rho, p.price})
                    ASSERT_TRUE(std::isfinite(f)) << T << " " << m << " " << r;
                EXPECT_NEAR(c.price - p.price, S - D, 1e-6 * S) << T << " " << m << " " << r;
                EXPECT_NEAR(c.delta - p.delta, 1.0, 1e-9) << T << " " << m << " " << r;
                EXPECT_DOUBLE_EQ(c.gamma, p.gamma);
                EXPECT_GE(c.price, std::max(S - D, 0.0) - 1e-6 * S);
                EXPECT_GE(p.price, std::max(D - S, 0.0) - 1e-6 * S);
                // Against the textbook model from the formula (exact normal).
                EXPECT_NEAR(c.price, reference(S, K, T, v, r, true).price, 2e-6 * S);
                EXPECT_NEAR(p.price, reference(S, K, T, v, r, false).price, 2e-6 * S);
            }
    // The last minute at the money: gamma peaks (phi(d1) / (S sigma sqrt T)), theta is the
    // whole remaining time value per day.
    const auto atm = compute(100, 100, minute, 0.25, 0.0, true);
    EXPECT_NEAR(atm.gamma, 0.3989422804 / (100 * 0.25 * std::sqrt(minute)), 1e-6 * atm.gamma);
    EXPECT_NEAR(atm.price, 100 * 0.25 * std::sqrt(minute) * 0.3989422804, 1e-4);
}

TEST(Greeks, ExpiredZeroVolAndDegenerateInputs) {
    struct Row {
        double S, K, T, v;
        bool call;
        double delta, price;
    } rows[] = {
        {100, 90, 0, 0.2, true, 1, 10},   {100, 90, 0, 0.2, false, 0, 0}, {100, 100, 0, 0.2, true, 1, 0},
        {100, 100, 0, 0.2, false, -1, 0}, {100, 110, 1, 0, true, 0, 0},   {100, 110, 1, 0, false, -1, 10},
        {0, 100, 1, 0.2, true, 0, 0},     {0, 100, 1, 0.2, false, 0, 0},  {100, -5, 1, 0.2, false, 0, 0},
    };
    for (const auto& r : rows) {
        const auto g = compute(r.S, r.K, r.T, r.v, 0.05, r.call);
        EXPECT_EQ(g.delta, r.delta);
        EXPECT_EQ(g.price, r.price);
        EXPECT_EQ(g.gamma, 0);
        EXPECT_EQ(g.theta, 0);
        EXPECT_EQ(g.vega, 0);
        EXPECT_EQ(g.rho, 0);
    }
}

TEST(Greeks, NonFiniteInputsAndNullOut) {
    const double bad = std::nan("");
    const double inf = INFINITY;
    const double args[5] = {100, 100, 1, 0.2, 0.05};
    for (int i = 0; i < 5; ++i)
        for (double x : {bad, inf, -inf}) {
            double a[5];
            std::copy(args, args + 5, a);
            a[i] = x;
            QuorvaneGreeks g{1, 2, 3, 4, 5, 6};
            EXPECT_EQ(quorvane_compute_greeks(a[0], a[1], a[2], a[3], a[4], true, &g), QUORVANE_INVALID_ARGUMENT);
            EXPECT_STREQ(quorvane_last_error_message(), "quorvane_compute_greeks: non-finite input");
            EXPECT_EQ(g.price, 6); // untouched
        }
    EXPECT_EQ(quorvane_compute_greeks(1, 1, 1, 1, 1, true, nullptr), QUORVANE_NULL_POINTER);
    EXPECT_STREQ(quorvane_last_error_message(), "quorvane_compute_greeks: null out_greeks");
}

TEST(ImpliedVol, RoundTripsOverAGrid) {
    int solved = 0;
    for (double m : {0.8, 0.9, 0.97, 1.0, 1.03, 1.1, 1.25})
        for (double T : {7.0 / 365, 30.0 / 365, 0.5, 2.0})
            for (double v : {0.05, 0.15, 0.3, 0.8, 2.0})
                for (bool call : {true, false}) {
                    const double S = 100, K = S * m, r = 0.03;
                    const double P = greeks::compute_bs_greeks(S, K, T, v, r, call).price;
                    const double vega = greeks::compute_bs_greeks(S, K, T, v, r, call).vega;
                    double iv = 0;
                    const auto rc = quorvane_solve_iv(S, K, T, r, call, P, &iv);
                    if (vega < 1e-3) {
                        // Price carries no information about vol here; any answer must still reprice.
                        if (rc == QUORVANE_OK)
                            EXPECT_NEAR(greeks::compute_bs_greeks(S, K, T, iv, r, call).price, P, 1e-7);
                        continue;
                    }
                    ASSERT_EQ(rc, QUORVANE_OK) << m << " " << T << " " << v << " " << call;
                    EXPECT_NEAR(iv, v, 1e-6 + 1e-7 / vega) << m << " " << T << " " << v << " " << call;
                    ++solved;
                }
    EXPECT_GT(solved, 200);
}

TEST(ImpliedVol, ZeroPriceFarOutOfTheMoneyReturnsTheStartingValue) {
    double iv = 0;
    ASSERT_EQ(quorvane_solve_iv(5827.25, 7000, 30.0 / 365, 0.05, true, 0.0, &iv), QUORVANE_OK);
    EXPECT_EQ(iv, 0.05);
}

TEST(ImpliedVol, APremiumBeyondTheTopOfTheRangeHasNoSolution) {
    // Premiums below the spot but above the price at 500 % volatility (from the reference
    // model): a month's at-the-money call at 80 against 52.7 there, and an hour's 0DTE call a
    // point out of the money quoted at 3.00 against about 1.7. The solver's range ends at 5.0,
    // which must not come back as if it repriced the premium.
    const struct {
        double S, K, T, r, P;
    } rows[] = {{100, 100, 30.0 / 365, 0.05, 80}, {100, 101, 1.0 / (365 * 24), 0.05, 3}};
    for (const auto& r : rows) {
        ASSERT_LT(reference(r.S, r.K, r.T, 5.0, r.r, true).price, r.P - 1) << r.P;
        double iv = 0;
        EXPECT_EQ(quorvane_solve_iv(r.S, r.K, r.T, r.r, true, r.P, &iv), QUORVANE_NOT_FOUND) << iv;
        EXPECT_TRUE(std::isnan(iv));
    }
    // Just inside the range a premium still solves, and reprices.
    const double P = reference(100, 100, 30.0 / 365, 4.9, 0.05, true).price;
    double iv = 0;
    ASSERT_EQ(quorvane_solve_iv(100, 100, 30.0 / 365, 0.05, true, P, &iv), QUORVANE_OK);
    EXPECT_NEAR(iv, 4.9, 1e-5);
}

TEST(ImpliedVol, APremiumBelowTheFloorOfTheRangeHasNoSolution) {
    // Premiums above the discounted intrinsic value but below the price at 0.1 % volatility
    // (from the reference model): a month's at-the-money call left at 0.001 against 0.0114
    // there, an at-the-money ES put at 0.05 against 0.0687, and the same call at nothing. The
    // floor of 0.001 must not come back as if it repriced the premium.
    const struct {
        double S, K, T, r;
        bool call;
        double P;
    } rows[] = {{100, 100, 30.0 / 365, 0.0, true, 0.001},
                {5827.25, 5825, 30.0 / 365, 0.0, false, 0.05},
                {100, 100, 30.0 / 365, 0.0, true, 0.0}};
    for (const auto& r : rows) {
        ASSERT_GT(reference(r.S, r.K, r.T, 0.001, r.r, r.call).price, r.P + 0.01) << r.P;
        double iv = 0;
        EXPECT_EQ(quorvane_solve_iv(r.S, r.K, r.T, r.r, r.call, r.P, &iv), QUORVANE_NOT_FOUND) << r.P << " " << iv;
        EXPECT_TRUE(std::isnan(iv));
    }
    // Just above the floor a premium still solves, and reprices.
    const double P = reference(100, 100, 30.0 / 365, 0.002, 0.0, true).price;
    double iv = 0;
    ASSERT_EQ(quorvane_solve_iv(100, 100, 30.0 / 365, 0.0, true, P, &iv), QUORVANE_OK);
    EXPECT_NEAR(iv, 0.002, 1e-5);
}

TEST(ImpliedVol, NoSolutionWritesNaN) {
    struct Row {
        double S, K, T, r;
        bool call;
        double P;
    } rows[] = {
        {5827.25, 5800, 30.0 / 365, 0.05, true, 50}, // below discounted intrinsic (about 51.06)
        {100, 100, 1, 0.05, true, 100.5},            // above spot
        {100, 100, 1, 0.05, false, 96},              // above the discounted strike
        {0, 100, 1, 0.05, true, 1},
        {100, 100, 0, 0.05, true, 1},
        {100, 100, 1, 0.05, true, std::nan("")},
        {std::nan(""), 100, 1, 0.05, true, 1},
        {100, 100, 1, INFINITY, true, 1},
    };
    for (const auto& r : rows) {
        double iv = 1;
        EXPECT_EQ(quorvane_solve_iv(r.S, r.K, r.T, r.r, r.call, r.P, &iv), QUORVANE_NOT_FOUND);
        EXPECT_TRUE(std::isnan(iv));
        EXPECT_STREQ(quorvane_last_error_message(), "quorvane_solve_iv: no IV solution (arb or out of bounds)");
    }
    EXPECT_EQ(quorvane_solve_iv(1, 1, 1, 0, true, 0.1, nullptr), QUORVANE_NULL_POINTER);
    EXPECT_STREQ(quorvane_last_error_message(), "quorvane_solve_iv: null out_iv");
}

} // namespace
