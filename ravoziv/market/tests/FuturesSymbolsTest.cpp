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
