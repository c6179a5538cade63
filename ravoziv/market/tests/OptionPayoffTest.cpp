// Payoffs at expiry against figures worked out by hand from the legs: which side is unlimited,
// the worst case at zero or at a strike, and breakevens on either side of the highest strike.
#include <gtest/gtest.h>

#include <vector>

#include "market/OptionPayoff.h"

using namespace quorvane::payoff;

TEST(OptionPayoff, ExtremesAndBreakevensOfTheLegsThemselves) {
    const ExpiryLeg shortCall{LegKind::Call, 100, 3, -1};
    const ExpiryLeg shortPut{LegKind::Put, 100, 3, -1};
    const ExpiryLeg shares{LegKind::Underlying, 98, 0, 1};
    const struct Case {
        const char* what;
        std::vector<ExpiryLeg> legs;
        bool profitUnlimited, lossUnlimited;
        double maxProfit, maxLoss; // where not unlimited
        std::vector<double> breakevens;
    } cases[] = {
        {"naked short call", {shortCall}, false, true, 3, 0, {103}},
        {"short put: the loss stops at a price of zero", {shortPut}, false, false, 3, -97, {97}},
        {"covered call: shares bought at 98", {shortCall, shares}, false, false, 5, -95, {95}},
        {"shares alone", {shares}, true, false, 0, -98, {98}},
        {"two short calls against one long",
         {{LegKind::Call, 95, 7, 1}, {LegKind::Call, 100, 4, -2}},
         false,
         true,
         6,
         0,
         {106}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Summary s = summarise(c.legs);
        EXPECT_EQ(s.profitUnlimited, c.profitUnlimited);
        EXPECT_EQ(s.lossUnlimited, c.lossUnlimited);
        if (!c.profitUnlimited) {
            EXPECT_NEAR(s.maxProfit, c.maxProfit, 1e-12);
        }
        if (!c.lossUnlimited) {
            EXPECT_NEAR(s.maxLoss, c.maxLoss, 1e-12);
        }
        ASSERT_EQ(s.breakevens.size(), c.breakevens.size());
        for (std::size_t i = 0; i < c.breakevens.size(); ++i)
            EXPECT_NEAR(s.breakevens[i], c.breakevens[i], 1e-12);
    }
    EXPECT_TRUE(summarise({}).breakevens.empty());
}
