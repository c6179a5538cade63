// Prices as the panels print them: the decimals of each root's tick and the bond roots in 32nds.
#include "market/PriceText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quorvane;

TEST(PriceStrForSymbol, DecimalsFollowTheTickAndBondsShowThirtySeconds) {
    struct Case {
        double price;
        const char* symbol;
        const char* text;
    };
    const Case cases[] = {
        {5123.25, "ES", "5123.25"},    {39000, "YM", "39000"}, {2100.1, "RTY", "2100.10"},   {2.345, "NG", "2.345"},
        {1.08765, "6E", "1.08765"},    {1.234, "XYZ", "1.23"}, {-1.5, "ES", "-1.50"},        {117.5, "ZB", "117'16"},
        {110.515625, "ZN", "110'16+"}, {-0.25, "ZB", "-0'08"}, {117.5, "ZBH5", "117.50000"}, {0.5, "6J", "0.5000000"},
        {70.25, "CL", "70.25"},        {4.2, "HG", "4.2000"},  {18000, "NKD", "18000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(priceStrForSymbol(c.price, QString::fromLatin1(c.symbol)).toStdString(), c.text) << c.symbol;
}

TEST(PriceStrForSymbol, ThirtySecondsSnapNudgeAndQuarterMark) {
    EXPECT_EQ(priceStr32nds(117.99, 1.0 / 32).toStdString(), "118'00");
    EXPECT_EQ(priceStr32nds(99.9999999999999, 0).toStdString(), "100'00");
    EXPECT_EQ(priceStr32nds(118.984375, 1.0 / 64).toStdString(), "118'31+");
    EXPECT_EQ(priceStr32nds(0, 1.0 / 32).toStdString(), "0'00");
    EXPECT_EQ(priceStr32nds(-0.0, 1.0 / 32).toStdString(), "0'00");
    EXPECT_EQ(priceStyleForSymbol(" zn "), PriceStyle::ThirtySeconds);
    EXPECT_EQ(priceStyleForSymbol("ZBH5"), PriceStyle::Decimal);
}

// A price from outside can be no number or 1e308: it shows as the missing mark or its compact
// form, never "inf", "nan" or 309 digits, and a bond price that large is no count of 32nds.
TEST(PriceStrForSymbol, APriceThatCannotBeShownSaysSoInItsCell) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double price;
        const char* symbol;
        const char* text;
    };
    const Case cases[] = {
        {1e308, "ES", "1e308"},    {-1.5e20, "YM", "-1.5e20"},   {inf, "ES", "\u2014"},  {-inf, "XYZ", "\u2014"},
        {nan, "6E", "\u2014"},     {1e308, "ZB", "1e308"},       {-1e20, "ZN", "-1e20"}, {inf, "ZB", "\u2014"},
        {nan, "ZN", "\u2014"},     {1e14, "ES", "100000000000000.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(priceStrForSymbol(c.price, QString::fromLatin1(c.symbol)).toStdString(), c.text)
            << c.symbol << " " << c.price;
    // A tick so small that snapping to it overflows leaves the price as it is.
    EXPECT_EQ(priceStr32nds(117.5, 1e-300).toStdString(), "117'16");
    EXPECT_EQ(priceStr32nds(nan, 1.0 / 32).toStdString(), "\u2014");
}
