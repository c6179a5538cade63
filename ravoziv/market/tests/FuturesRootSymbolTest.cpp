// The futures-root test that decides the futures clock and the chart feeds: a root alone or
// with one month code and one or two year digits; a stock that merely starts with a root
// (HOOD, CLOV, ZMAX) is no future.
#include "market/FuturesSymbols.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(FuturesRootSymbol, RootsContractsAndLookAlikes) {
    struct Row {
        const char* symbol;
        bool root;
    };
    const Row rows[] = {
        {"ESZ5", true},  {"ESZ25", true},   {"MNQH26", true}, {"6EU5", true},  {"FGBL", true},     {" es ", true},
        {"ZM", true},    {"HO", true},      {"DX", true},     {"fdax", true},  {"ESZ2025", false}, {"SPY", false},
        {"AAPL", false}, {"HOOD", false},   {"CLOV", false},  {"ZMAX", false}, {"", false},        {"ESZ", false},
        {"ESA5", false}, {"FDAXZ5", false}, {"FDX", false},   {"  ", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(isFuturesRootSymbol(r.symbol), r.root) << r.symbol;
}

TEST(FuturesRootSymbol, EurexRootsExactlyAfterTrimming) {
    struct Row {
        const char* symbol;
        bool eurex;
    };
    const Row rows[] = {{" fdax ", true},  {"FESX", true}, {"FDXS", true},
                        {"FDAXH6", false}, {"FDX", false}, {"", false}};
    for (const Row& r : rows)
        EXPECT_EQ(isEurexSymbol(r.symbol), r.eurex) << r.symbol;
}
