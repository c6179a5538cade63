// The chart service's symbol form: crypto in any notation becomes ROOT-USD, the rest is untouched.
#include "market/ChartFetchSymbol.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(ChartFetchSymbol, CryptoRootsAndPassThrough) {
    struct Row {
        const char* in;
        const char* out;
    };
    const Row rows[] = {
        {"BTC-PERP", "BTC-USD"}, {"BTCUSDT", "BTC-USD"},  {" eth-usd ", "ETH-USD"},
        {"sol", "SOL-USD"},      {"MKR-USDT", "MKR-USD"}, {"XYZ-PERP", "XYZ-PERP"},
        {" es ", " es "},        {"aapl", "aapl"},        {"", ""},
        {"BTCUSD", "BTCUSD"}, // "USD" alone without the dash is no listed suffix
    };
    for (const Row& r : rows)
        EXPECT_EQ(chartFetchSymbol(r.in), r.out) << r.in;
}
