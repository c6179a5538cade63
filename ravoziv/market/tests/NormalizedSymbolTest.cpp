// Canonical symbols as the cross-source comparisons use them (generic source), plus a few
// platform notations that share the same path.
#include <gtest/gtest.h>

#include "market/NormalizedSymbol.h"

using namespace quorvane;

TEST(NormalizedSymbol, CanonicalForms) {
    struct Case {
        const char* text;
        SourcePlatform platform;
        QDate asOf;
        const char* symbol;
        QDate expiry;
        AssetClass cls;
        bool simulated;
    };
    const Case cases[] = {
        {"ES", SourcePlatform::Generic, {}, "ES", {}, AssetClass::Equity, false},
        {" es ", SourcePlatform::Generic, {}, "ES", {}, AssetClass::Equity, false},
        {"", SourcePlatform::Generic, {}, "", {}, AssetClass::Unknown, false},
        {"/ESZ2", SourcePlatform::Tastytrade, QDate(2022, 11, 1), "ES", QDate(2022, 12, 1), AssetClass::Future, false},
        {"/NQ", SourcePlatform::MotiveWave, {}, "NQ", {}, AssetClass::Future, false},
        {"CME_MINI:ESM2026", SourcePlatform::TradingView, {}, "ES", QDate(2026, 6, 1), AssetClass::Future, false},
        {"CME_MINI:ES1!", SourcePlatform::TradingView, {}, "ES", {}, AssetClass::Future, false},
        {"FX:EURUSD", SourcePlatform::TradingView, {}, "EURUSD", {}, AssetClass::Forex, false},
        {"BYBIT:BTCUSDT.P", SourcePlatform::TradingView, {}, "BTCUSDT", {}, AssetClass::CryptoPerpetual, false},
        {"USD.EUR", SourcePlatform::InteractiveBrokers, {}, "USDEUR", {}, AssetClass::Forex, false},
        {"FDXS 20240315 M", SourcePlatform::InteractiveBrokers, QDate(2024, 2, 1), "FDXS", QDate(2024, 3, 15),
         AssetClass::Future, false},
        {"ES 06-26", SourcePlatform::NinjaTrader, QDate(2026, 5, 1), "ES", QDate(2026, 6, 1), AssetClass::Future,
         false},
        {"ES JUN 26", SourcePlatform::NinjaTrader, QDate(2026, 5, 1), "ES", QDate(2026, 6, 1), AssetClass::Future,
         false},
        {"ESM6", SourcePlatform::NinjaTrader, QDate(2026, 5, 12), "ES", QDate(2026, 6, 1), AssetClass::Future, false},
        {"ESZ9", SourcePlatform::NinjaTrader, QDate(2030, 1, 5), "ES", QDate(2029, 12, 1), AssetClass::Future, false},
        {"EPH24", SourcePlatform::MotiveWave, QDate(2024, 2, 1), "ES", QDate(2024, 3, 1), AssetClass::Future, false},
        {"@ESH24", SourcePlatform::MotiveWave, QDate(2024, 2, 1), "ES", QDate(2024, 3, 1), AssetClass::Future, false},
        {"[sim] NQ", SourcePlatform::Generic, {}, "NQ", {}, AssetClass::Equity, true},
        {"AAPL  260116C00200000",
         SourcePlatform::Generic,
         {},
         "AAPL",
         QDate(2026, 1, 16),
         AssetClass::EquityOption,
         false},
    };
    for (const Case& c : cases) {
        const NormalizedSymbol n = normalizeSymbol(QString::fromLatin1(c.text), c.platform, c.asOf);
        EXPECT_EQ(n.symbol, QLatin1String(c.symbol)) << c.text;
        EXPECT_EQ(n.root, n.symbol) << c.text;
        EXPECT_EQ(n.expiry, c.expiry) << c.text;
        EXPECT_EQ(n.assetClass, c.cls) << c.text;
        EXPECT_EQ(n.simulated, c.simulated) << c.text;
    }
}
