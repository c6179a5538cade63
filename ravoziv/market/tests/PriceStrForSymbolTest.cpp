// Prices as the panels print them: the decimals of each root's tick and the bond roots in 32nds.
#include "market/PriceText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quorvane;

namespace {

// A price of a symbol and the text every panel writes for it.
struct Case {
    double price;
    const char* symbol;
    const char* text;
};

} // namespace

TEST(PriceStrForSymbol, DecimalsFollowTheTickAndBondsShowThirtySeconds) {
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

// A share under a dollar trades in hundredths of a cent and a coin far below one keeps its first
// four digits: a cent would write SHIB as "0.00" and a penny stock's every print alike. Tabled
// contracts and options keep their own step at any price, and from 1 up a share keeps its cents.
TEST(PriceStrForSymbol, PricesBelowOneKeepTheDigitsTheyTradeIn) {
    const Case cases[] = {
        {0.00001234, "SHIB", "0.00001234"},
        {0.00001234, "SHIBUSDT", "0.00001234"},
        {0.00001234, "SHIB-PERP", "0.00001234"},
        {0.0000009876, "PEPE", "0.00000099"},
        {0.5123, "DOGE", "0.5123"},
        {0.0066462, "WIF", "0.006646"},
        {104250.5, "BTC-USD", "104250.50"},
        {0.0001, "ABCD", "0.0001"},
        {0.0123, "ABCD", "0.0123"},
        // No share trades under a hundredth of a cent: a coin the terminal does not name is
        // written by its own size, where four decimals wrote "0.0000".
        {0.0000000015, "BABYDOGEUSD", "0.000000001500"},
        {0.0000000015234, "BABYDOGEUSD", "0.000000001523"},
        {0.00004321, "ABCD", "0.00004321"},
        {0.0000004321, "ABCD", "0.0000004321"},
        {0.0000000000125, "XYZ", "0.00000000001250"},
        {0.000000004, "PEPE", "0.000000004000"},
        {-0.5, "XYZ", "-0.5000"},
        {1.234, "XYZ", "1.23"},
        {0, "XYZ", "0.00"},
        {0.0066455, "6J", "0.0066455"},
        {0.25, "ES", "0.25"},
        {0.05, "ES_CALL_7450", "0.05"},
        {0.05, "AAPL_PUT_150", "0.05"},
        {-37.63, "CL", "-37.63"},
        {0.5, "ZB", "0'16"},
        {5999.75, "ES", "5999.75"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(priceStrForSymbol(c.price, QString::fromLatin1(c.symbol)).toStdString(), c.text)
            << c.symbol << " " << c.price;
}

// The chart and the ladder step by the rule at the price and write its tick's decimals: for a coin
// the terminal does not name at 0.0000000015 both are twelve.
TEST(PriceStrForSymbol, AStepAsSmallAsAPricesOwnSizeWritesItsDecimals) {
    const PriceRule at = priceRuleForSymbol(QStringLiteral("BABYDOGEUSD"), 0.0000000015);
    EXPECT_EQ(at.decimals, 12);
    EXPECT_EQ(decimalsForTick(at.tick), 12);
}

// A currency pair reads to the tenth of a pip, however a feed writes the pair: five decimals, three
// against the yen. The cent would show EURUSD's 1.08765 as "1.09", a hundred pips away.
TEST(PriceStrForSymbol, ACurrencyPairReadsToTheTenthOfAPip) {
    const Case cases[] = {
        {1.08765, "EURUSD", "1.08765"},
        {1.2703, "GBPUSD", "1.27030"},
        {0.65432, "AUDUSD", "0.65432"},
        {0.85123, "EURGBP", "0.85123"},
        {151.234, "USDJPY", "151.234"},
        {163.1, "EURJPY", "163.100"},
        {1.08765, "FX:EURUSD", "1.08765"},
        {1.08765, "EUR/USD", "1.08765"},
        {1.08765, "EURUSD=X", "1.08765"},
        {1.08765, " eur.usd ", "1.08765"},
        {1.08765, "OANDA:EUR_USD", "1.08765"},
        {151.2346, "USDJPY", "151.235"},
        {-0.00012, "EURUSD", "-0.00012"},
        // Not pairs: a coin against the dollar, a pair behind a crypto venue, the euro future.
        {104250.5, "BTCUSD", "104250.50"},
        {1.08765, "BINANCE:EURUSD", "1.09"},
        {1.08765, "6E", "1.08765"},
        {1.08765, "EURUSDX", "1.09"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(priceStrForSymbol(c.price, QString::fromLatin1(c.symbol)).toStdString(), c.text)
            << c.symbol << " " << c.price;
    // A move of a pip and a half, as the watchlist's change column writes it.
    EXPECT_EQ(priceDifferenceStr(0.00015, QStringLiteral("EURUSD"), 1.08765).toStdString(), "0.00015");
    EXPECT_EQ(priceDifferenceStr(-0.015, QStringLiteral("USDJPY"), 151.234).toStdString(), "-0.015");
}

// A difference of prices is written at the level it is a difference of: a half-point change of a
// share at 150 keeps its cents, the same change of a share at 0.80 its hundredths of a cent.
TEST(PriceStrForSymbol, ADifferenceIsWrittenAtThePriceItIsADifferenceOf) {
    struct Difference {
        double value;
        double level;
        const char* symbol;
        const char* text;
    };
    const Difference cases[] = {
        {0.5, 150, "AAPL", "0.50"},
        {0.5, 0.8, "ABCD", "0.5000"},
        {-0.00000012, 0.00001234, "SHIB", "-0.00000012"},
        {0.25, 5999.75, "ES", "0.25"},
        {0.5, 0, "XYZ", "0.50"},
        {0.5, std::numeric_limits<double>::quiet_NaN(), "XYZ", "0.50"},
    };
    for (const Difference& c : cases)
        EXPECT_EQ(priceDifferenceStr(c.value, QString::fromLatin1(c.symbol), c.level).toStdString(), c.text)
            << c.symbol << " " << c.value << " at " << c.level;
}

// A strike reads as it is listed: a half or quarter strike keeps its fraction instead of reading
// as a neighbouring strike ("452C" for a 452.5 call).
TEST(PriceStrForSymbol, AStrikeReadsAsItIsListed) {
    struct Strike {
        double strike;
        const char* text;
    };
    const Strike cases[] = {
        {4500, "4500"},   {452.5, "452.5"}, {17.25, "17.25"}, {0.5, "0.5"},
        {22.75, "22.75"}, {100.1, "100.1"}, {-5, "-5"},       {std::numeric_limits<double>::quiet_NaN(), "\u2014"}};
    for (const Strike& c : cases)
        EXPECT_EQ(strikeText(c.strike).toStdString(), c.text) << c.strike;
}
