// Futures roots: ES, NQ, CL and the Eurex FDAX count; stocks and ETFs do not.
#include "market/FuturesSymbols.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(FuturesSymbols, RootsAndContracts) {
    for (const char* s : {"ES", "NQ", "CL", "FDAX", " es ", "ESZ5", "MESH25", "6EM24", "SILH6"})
        EXPECT_TRUE(isFuturesSymbol(s)) << s;
    for (const char* s : {"XLK", "AAPL", "", "BTCUSD", "FDAXZ5", "SPY"})
        EXPECT_FALSE(isFuturesSymbol(s)) << s;
}

TEST(FuturesSymbols, ContractCodes) {
    struct Row {
        const char* symbol;
        bool contract;
    };
    const Row rows[] = {
        {"ES", true},    {" es ", true},  {"ESZ5", true},    {"ESZ25", true},  {"ESZ", false},    {"ESZ255", false},
        {"ESA5", false}, {"SILH6", true}, {"FDAX", true},    {"FDAXZ5", true}, {"FESXH26", true}, {"FDAXA5", false},
        {"AAPL", false}, {"", false},     {"BTCUSD", false}, {"6EM24", true},  {"DXZ5", true},
        {"SILZ5", true}, {"6EM5", true},  {"FDAXZ24", true}, {"CLX", false},   {"VXX", false},    {"DXCM", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(isFuturesContractSymbol(r.symbol), r.contract) << r.symbol;
    EXPECT_TRUE(isEurexSymbol(" fdax "));
    EXPECT_FALSE(isEurexSymbol("FDAXZ5"));
}

TEST(FuturesSymbols, TradeSymbolMatches) {
    struct Row {
        const char* wanted;
        const char* traded;
        bool match;
    };
    const Row rows[] = {
        {"ES", "ES", true},        {"ES", "es", true},       {"ES", "ESZ5", true}, {"ES", "ESM6", true},
        {"ES", "NQ", false},       {"AA", "AAPL", false},    {"", "ES", false},    {"ES", "", false},
        {"BTC-PERP", "BTC", true}, {"ES", "ESZ2025", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(tradeSymbolMatches(r.wanted, r.traded), r.match) << r.wanted << " " << r.traded;
}
