// Which feed symbols belong to a view of one symbol, which symbols name one instrument, the Eurex
// roots and the 32nds price text.
#include <gtest/gtest.h>

#include "market/PriceText.h"
#include "market/SymbolMatch.h"

using namespace quorvane;

// Both rules run over one table, so the rows where they differ stand out: only the lower-case
// candidates "es" and "esm6" do.
TEST(SymbolMatch, RootsTakeTheirContractsAndCryptoSymbolsTheirBaseAsset) {
    struct Case {
        const char* requested;
        const char* candidate;
        bool journal; // the journal's rule (case-insensitive)
        bool ladder;  // the ladder's rule (case-sensitive root)
    };
    // A contract is the root, a month letter and one or two year digits, so ESZ (no year), ESH2026
    // (four digits) and ESX5Z (text after the year) fail. MES shows that containing the root is
    // not enough. BTC-USD takes BTCUSDT because a USD and a USDT quote count as one dollar market.
    const Case cases[] = {
        {"ES", "ES", true, true},
        {"ES", "es", true, false},
        {"ES", "ESM6", true, true},
        {"ES", "esm6", true, false},
        {"ES", "ESZ25", true, true},
        {"ES", "ES1", true, true},
        {"ES", "ESZ", false, false},
        {"ES", "ESH2026", false, false},
        {"ES", "MES", false, false},
        {"ES", "ESX5Z", false, false},
        {"", "ES", false, false},
        {"ES", "", false, false},
        {"BTC-USD", "BTCUSDT", true, true},
        {"BTC-USD", "ETHUSDT", false, false},
        // The dollar market takes no euro or bitcoin prints of the coin.
        {"BTCUSDT", "BTC-EUR", false, false},
        {"ETHUSDT", "ETH-BTC", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tradeSymbolMatches(QString::fromLatin1(c.requested), QString::fromLatin1(c.candidate)), c.journal)
            << c.requested << " / " << c.candidate;
        EXPECT_EQ(ladderSymbolMatches(QString::fromLatin1(c.requested), QString::fromLatin1(c.candidate)), c.ladder)
            << c.requested << " / " << c.candidate;
    }
    for (const char* s : {"FDAX", " fesx ", "FGBL", "FDXM", "FDXS"})
        EXPECT_TRUE(isEurexSymbol(QString::fromLatin1(s))) << s;
    // FDAXX begins with a listed root and is still refused, so a bare prefix test would be wrong.
    for (const char* s : {"ES", "FDAXX", ""})
        EXPECT_FALSE(isEurexSymbol(QString::fromLatin1(s))) << s;
}

TEST(PriceText, ThirtySecondsForTheBondRoots) {
    EXPECT_EQ(priceStyleForSymbol(" zb "), 1);
    EXPECT_EQ(priceStyleForSymbol("ZN"), 1);
    EXPECT_EQ(priceStyleForSymbol("ES"), 0);
    struct Case {
        double price;
        double tick;
        const char* text;
    };
    // The digits after the mark are 32nds and a plus adds half of one: 0.25 is 8/32, hence '08.
    // With no tick, 31.9 falls to 31+ and does not round up. With a 1/32 tick, 31.99 rounds to 32
    // and must carry into the whole number, giving 100'00. At -0.5 the whole part is zero, so the
    // sign has to be written separately.
    const Case cases[] = {
        {112.25, 1.0 / 32, "112'08"}, {112.0 + 8.5 / 32, 1.0 / 64, "112'08+"}, {112.0 + 31.9 / 32, 0, "112'31+"},
        {-0.5, 1.0 / 32, "-0'16"},    {99.0 + 31.99 / 32, 1.0 / 32, "100'00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(priceStr32nds(c.price, c.tick).toStdString(), c.text) << c.price;
}

TEST(PriceText, TickDecimalsWriteEveryMultipleOfTheTick) {
    // 1/32 is 0.03125 and needs five decimals. The answer -1 means no count: for a zero or
    // negative tick, and for 1e-10, which is too fine for this function.
    const std::pair<double, int> cases[] = {{0.25, 2},     {0.1, 1},  {1.0, 0},    {5.0, 0},  {0.0001, 4},
                                            {1.0 / 32, 5}, {0.0, -1}, {-0.25, -1}, {1e-8, 8}, {1e-10, -1}};
    for (const auto& [tick, decimals] : cases)
        EXPECT_EQ(tickDecimals(tick), decimals) << tick;
}

// The decimals every price of the tick is written with, on the chart's axis, the ladder and the
// panels alike.
TEST(PriceText, DecimalsForTickWriteEveryPriceOfTheTickAsATraderReadsIt) {
    // Unlike tickDecimals, this always yields a count that can be used for printing. A tick of 0.1
    // gives 2 instead of 1, 1e-10 gives 10 instead of -1, and zero or negative ticks give 2. The
    // widening to cents does not reach 2.5, which keeps its single decimal.
    const struct {
        double tick;
        int decimals;
        const char* why;
    } cases[] = {
        {0.25, 2, "index futures"},
        {0.01, 2, "a cent"},
        {0.1, 2, "a dime still shows cents"},
        {0.5, 2, "a half point shows as .50"},
        {0.0001, 4, "a currency pip"},
        {0.00005, 5, "a half pip"},
        {1.0 / 32, 5, "a 32nd written as a decimal"},
        {1.0 / 64, 6, "a 64th"},
        {0.005, 3, "a half cent"},
        {1.0, 0, "whole points"},
        {5.0, 0, "five points"},
        {2.5, 1, "a tick that is not a power of ten"},
        {1e-8, 8, "a satoshi"},
        {1e-10, 10, "finer than 8 decimals: its own, never 8, 0 or 2 (every price would read alike)"},
        {5e-11, 11, "a coin's own size, half a tenth of a billionth"},
        {1e-20, 15, "past the finest: 15, as far as a price is written"},
        {0.0000005, 7, "the yen future's half tick"},
        {1.0 / 3, 2, "no count writes it exactly"},
        {0.0, 2, "no tick"},
        {-0.25, 2, "a negative tick is none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decimalsForTick(c.tick), c.decimals) << c.tick << ": " << c.why;
}

TEST(SymbolMatch, SameInstrumentTakesDatedContractsAndSuffixedForms) {
    struct Pair {
        const char *a, *b;
        bool same;
    };
    // The order of the two symbols does not matter, as ES and ESM6 show in both directions, but
    // case does. MSFT begins with MS yet is another instrument, because what follows is not a
    // month and year. ESA6 fails since A is no futures month letter, and ESM123 since its year has
    // three digits.
    const Pair pairs[] = {
        {"ES", "ESM6", true},    {"ES", "ESZ25", true}, {"BTC", "BTC-PERP", true}, {"ES", "ES-", true},
        {"ESM6", "ES", true},    {"ES", "ES", true},    {"MS", "MSFT", false},     {"ES", "ESM", false},
        {"ES", "ESM123", false}, {"ES", "ESA6", false}, {"ES", "NQ", false},       {"", "ES", false},
        {"es", "ESM6", false},
    };
    for (const Pair& p : pairs)
        EXPECT_EQ(sameInstrument(QString::fromLatin1(p.a), QString::fromLatin1(p.b)), p.same) << p.a << " / " << p.b;
}
