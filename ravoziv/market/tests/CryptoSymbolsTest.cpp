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
        // A spot currency pair in any platform's notation is the one pair; other marks stay.
        {"EURUSD=X", "EURUSD"},
        {"eur/usd", "EURUSD"},
        {"USD.JPY", "USDJPY"},
        {"gbp_usd", "GBPUSD"},
        {"FX:EURUSD", "EURUSD"},
        {"EURUSD", "EURUSD"},
        {"ES=F", "ES=F"},
        {"BRK.B", "BRK.B"},
        {"EUR/XYZ", "EUR/XYZ"},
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

// Whether a symbol is crypto, and whether a text names a known base, for the forms the feeds and
// the traders write: spaces round and inside, separators first and later, the quote suffixes in
// their order, the base read twice over (a quote left behind the first reading), and text outside
// ASCII, whose upper-casing turns some letters into others.
TEST(CryptoSymbols, CryptoTestsReadEveryWrittenForm) {
    struct Row {
        const char16_t* text;
        bool crypto;
        bool knownBase;
    };
    const Row rows[] = {
        {u"BTC", true, true},          {u" btc ", true, true},
        {u"\tETH-PERP\n", true, true}, {u"eth-perp", true, true},
        {u"solusdc", true, true},      {u"sol:usdt", true, true},
        {u"BTC-USD-PERP", true, true}, {u"BTCPERPETUAL", true, true},
        {u"BtcEur", true, true},       {u"BTCUSDTUSD", true, false},
        {u"ETH USD", true, false},     {u"BTC -PERP", true, false},
        {u"-BTC", false, false},       {u"/ETH-PERP", false, false},
        {u"PERP", false, false},       {u"USDT", false, false},
        {u"XRPUSDT", false, false},    {u"ES", false, false},
        {u"ESZ5", false, false},       {u"NQ", false, false},
        {u"AAPL", false, false},       {u"BT", false, false},
        {u"BTCX", false, false},       {u"", false, false},
        {u"   ", false, false},        {u"\u017Fol", true, true},
        {u"btc\u00A0", true, true},    {u"\uFF22\uFF34\uFF23", false, false},
        {u"\u00E9th", false, false},
    };
    for (const Row& r : rows) {
        const QString text = QString::fromUtf16(r.text);
        EXPECT_EQ(isCryptoSymbol(text), r.crypto) << text.toStdString();
        EXPECT_EQ(isKnownCryptoBase(text), r.knownBase) << text.toStdString();
    }
}
