// A chart held past the call that handed it: a menu's entry or a dialog's edit that runs after the
// chart closed finds no chart, and one that runs while it is open finds the chart it was given.
#include "Sandbox.h"
#include "chart/ChartPartsPointer.h"
#include "chart/OwnedChart.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(ChartPartsPointer, NamesTheChartWhileItsWidgetLivesAndNothingOnceItIsGone) {
    testkit::Sandbox sandbox;
    OwnedChart owned;
    owned->setSymbol(QStringLiteral("NQ"));
    const ChartPartsPointer held(*owned);
    const ChartPartsPointer copy = held; // an entry's lambda keeps a copy
    ASSERT_TRUE(bool(held));
    EXPECT_EQ(held.get(), owned.get());
    EXPECT_EQ(copy->symbol(), QStringLiteral("NQ"));

    owned.close(); // the trader closes the chart
    EXPECT_FALSE(bool(held));
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_EQ(copy.operator->(), nullptr);
}

} // namespace
} // namespace quorvane
