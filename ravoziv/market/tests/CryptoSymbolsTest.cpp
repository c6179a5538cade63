// Canonical user symbols and crypto base assets.
#include "market/CryptoSymbols.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(CryptoSymbols, CanonicalForms) {
    struct Row {
        const char* in;
        const char* out;
    };
    const Row rows[] = {
        {"es", "ES"},
        {"  ES  ", "ES"},
        {"aapl", "AAPL"},
        {"btc", "BTC-PERP"},
        {"BTCUSDT", "BTC-PERP"},
        {"eth/usd", "ETH-PERP"},
        {"sol_usdc", "SOL-PERP"},
        {"ETHPERP", "ETH-PERP"},
        {"BTC-PERP", "BTC-PERP"},
        {"BTC-USD-PERP", "BTC-PERP"},
        {"BTCEUR", "BTC-PERP"},
        {"XRPUSDT", "XRPUSDT"},
        {"BTCUSDTPERP", "BTCUSDTPERP"},
        {"X:BTCUSDT", "X:BTCUSDT"},
        {"ESZ5", "ESZ5"},
        {"   ", ""},
        {"", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(canonicalUserSymbol(r.in), r.out) << r.in;
}

TEST(CryptoSymbols, BaseAssetsAndCryptoTest) {
    EXPECT_EQ(cryptoBaseAsset("BUSD"), "B");
    EXPECT_EQ(cryptoBaseAsset("USDT"), "USDT");
    EXPECT_EQ(cryptoBaseAsset("-BTC"), "-BTC");
    EXPECT_EQ(cryptoBaseAsset("BTC-PERPETUAL"), "BTC");
    for (const char* s : {"BTC-USD", "ethusdt", "SOL-PERP", "BTC"})
        EXPECT_TRUE(isCryptoSymbol(s)) << s;
    for (const char* s : {"ES", "AAPL", "XRPUSDT", ""})
        EXPECT_FALSE(isCryptoSymbol(s)) << s;
    EXPECT_EQ(reconcileCryptoSymbol("BTCUSDT", "BTC-PERP"), "BTC-PERP");
    EXPECT_EQ(reconcileCryptoSymbol("ETHUSDT", "BTC-PERP"), "ETHUSDT");
    EXPECT_EQ(reconcileCryptoSymbol("ETHUSDT", ""), "ETHUSDT");
}
