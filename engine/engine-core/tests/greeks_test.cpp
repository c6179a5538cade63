// The implied volatility solver's two stages: Newton near the money, bisection where vega
// vanishes.
#include "quorvane/engine/greeks.h"

#include <gtest/gtest.h>

namespace greeks = quorvane_engine_core::greeks;

namespace {

TEST(ImpliedVol, AtTheMoneySolvesInTwoNewtonSteps) {
    // Pricing with a known volatility of 0.3 gives the solver a target whose answer is certain.
    // Volatility comes before the rate in this call.
    const double P = greeks::compute_bs_greeks(100, 100, 1, 0.3, 0.05, true).price;
    const auto s = greeks::solve_iv_detailed(100, 100, 1, 0.05, true, P);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->path, greeks::IvPath::Newton);
    EXPECT_LE(s->newton_steps, 2);
    EXPECT_NEAR(s->vol, 0.3, 1e-9);
}

TEST(ImpliedVol, FarOutOfTheMoneyFallsBackToBisection) {
    // A strike far above the spot with 30 days left makes vega almost zero, and a Newton step
    // divides by vega.
    const auto s = greeks::solve_iv_detailed(5827.25, 7000, 30.0 / 365, 0.05, true, 0.01);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->path, greeks::IvPath::Bisection);
    EXPECT_NEAR(s->vol, 0.1713, 5e-4);
    // Pricing the result again checks it against the input itself, more tightly than the rounded
    // volatility above can.
    EXPECT_NEAR(greeks::compute_bs_greeks(5827.25, 7000, 30.0 / 365, s->vol, 0.05, true).price, 0.01, 1e-7);
}

} // namespace
