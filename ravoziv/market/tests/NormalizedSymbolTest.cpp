// Canonical symbols as the cross-source comparisons use them (generic source), plus a few
// platform notations that share the same path.
#include <gtest/gtest.h>

#include "market/Instruments.h"
#include "market/NormalizedSymbol.h"

using namespace quorvane;

// Feeds broker and platform notations through normalizeSymbol, together with the source platform
// and a reference date, and compares the fields of the NormalizedSymbol that comes back. Two
// tables check root, symbol, expiry, asset class and simulation marker; a third takes the contract
// text from the result and passes it on to contractMultiplier. The rows share no state, so their
// order is free. The checks are EXPECT macros that print the row's text, so one wrong notation
// does not hide the rows after it.
TEST(NormalizedSymbol, CanonicalForms) {
    struct Case {
        const char* text;
        SourcePlatform platform;
        // A default QDate is null: the row gives no reference date. It matters for a one-digit
        // year: "ESZ9" seen on 5 January 2030 is December 2029, not 2039.
        QDate asOf;
        const char* symbol;
        // A contract month is stated as the first of that month, a full date keeps its day:
        // "ESM2026" gives 1 June 2026, "FDXS 20240315 M" gives 15 March 2024. Null means no expiry
        // is expected, and two null QDates compare equal.
        QDate expiry;
        AssetClass cls;
        bool simulated;
    };
    // The class follows the notation and its platform, not the root alone: a plain "ES" from the
    // generic source is an equity, while "/NQ" and "ES1!" are futures although neither names a
    // month.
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

// Every platform's notation of the broker exports, with the reference date that dates a
// one-digit year: root, contract month or expiry, class and the simulation marker.
TEST(NormalizedSymbol, BrokerExportNotations) {
    using P = SourcePlatform;
    using A = AssetClass;
    struct Case {
        const char* text;
        P platform;
        // One-digit years take their decade from this date. "ESK5" read on 30 April 2026 is May
        // 2025, eleven months back; read on 12 May 2026 that month lies twelve back and the row
        // expects May 2035. Moving a date in the table can therefore change the expected expiry by
        // ten years.
        QDate asOf;
        const char* root;
        QDate expiry;
        A cls;
        bool simulated;
    };
    // A text that does not parse for its platform keeps its whole self as root, with class Unknown
    // and no expiry: 13 is no month in "ES 13-26", and "ESM26_FUT_CME" splits under SierraChart
    // but not under MotiveWave. For the option on "./CLZ2" the expiry is the future's month, 1
    // December 2022, not the option's own 221104.
    const Case cases[] = {
        {"ESM26_FUT_CME", P::SierraChart, {2026, 5, 1}, "ES", {2026, 6, 1}, A::Future, false},
        {"MESH26-CME", P::SierraChart, {2026, 1, 15}, "MES", {2026, 3, 1}, A::Future, false},
        {"ESZ5.CME", P::SierraChart, {2026, 1, 15}, "ES", {2025, 12, 1}, A::Future, false},
        {"FDAXM26-EUREX", P::SierraChart, {2026, 5, 1}, "FDAX", {2026, 6, 1}, A::Future, false},
        {"[Sim]ESM26_FUT_CME", P::SierraChart, {2026, 5, 1}, "ES", {2026, 6, 1}, A::Future, true},
        {"BTCUSDT_PERP_BINANCE", P::SierraChart, {}, "BTCUSDT", {}, A::CryptoPerpetual, false},
        {"AAPL-NQTV", P::SierraChart, {}, "AAPL", {}, A::Equity, false},
        {"F.US.EPM26", P::SierraChart, {2026, 5, 1}, "ES", {2026, 6, 1}, A::Future, false},
        {"M6EM26-CME", P::SierraChart, {2026, 5, 1}, "M6E", {2026, 6, 1}, A::Future, false},
        {"EURUSD", P::SierraChart, {}, "EURUSD", {}, A::Forex, false},
        {"NQH4", P::MotiveWave, {2024, 2, 1}, "NQ", {2024, 3, 1}, A::Future, false},
        {"/NQ", P::MotiveWave, {}, "NQ", {}, A::Future, false},
        {"EPH24", P::MotiveWave, {2024, 2, 1}, "ES", {2024, 3, 1}, A::Future, false},
        {"@ESH24", P::MotiveWave, {2024, 2, 1}, "ES", {2024, 3, 1}, A::Future, false},
        {"ES 06-26", P::NinjaTrader, {2026, 5, 1}, "ES", {2026, 6, 1}, A::Future, false},
        {"ES JUN 26", P::NinjaTrader, {2026, 5, 1}, "ES", {2026, 6, 1}, A::Future, false},
        {"ESM6", P::NinjaTrader, {2026, 5, 12}, "ES", {2026, 6, 1}, A::Future, false},
        {"MES 06-26", P::NinjaTrader, {2026, 5, 1}, "MES", {2026, 6, 1}, A::Future, false},
        {"ESZ9", P::NinjaTrader, {2030, 1, 5}, "ES", {2029, 12, 1}, A::Future, false},
        {"6EZ6", P::NinjaTrader, {2026, 5, 1}, "6E", {2026, 12, 1}, A::Future, false},
        {"CME_MINI:ESM2026", P::TradingView, {2026, 5, 1}, "ES", {2026, 6, 1}, A::Future, false},
        {"FX:EURUSD", P::TradingView, {}, "EURUSD", {}, A::Forex, false},
        {"BYBIT:BTCUSDT.P", P::TradingView, {}, "BTCUSDT", {}, A::CryptoPerpetual, false},
        {"CME_MINI:ES1!", P::TradingView, {}, "ES", {}, A::Future, false},
        {"USD.EUR", P::InteractiveBrokers, {}, "USDEUR", {}, A::Forex, false},
        {"FDXS 20240315 M", P::InteractiveBrokers, {2024, 2, 1}, "FDXS", {2024, 3, 15}, A::Future, false},
        {"/ESZ2", P::Tastytrade, {2022, 11, 1}, "ES", {2022, 12, 1}, A::Future, false},
        {"SMR   221216C00012000", P::Tastytrade, {2022, 10, 28}, "SMR", {2022, 12, 16}, A::EquityOption, false},
        {"./CLZ2 LO1X2 221104C91", P::Tastytrade, {2022, 11, 1}, "CL", {2022, 12, 1}, A::FutureOption, false},
        {"BRK/A", P::Tastytrade, {}, "BRK/A", {}, A::Equity, false},
        // The edges around them.
        {"ESK5", P::NinjaTrader, {2026, 5, 12}, "ES", {2035, 5, 1}, A::Future, false},
        {"ESK5", P::NinjaTrader, {2026, 4, 30}, "ES", {2025, 5, 1}, A::Future, false},
        {"FOO:ESM26", P::Generic, {}, "ESM26", {}, A::Unknown, false},
        {"ES 13-26", P::NinjaTrader, {2026, 5, 1}, "ES 13-26", {}, A::Unknown, false},
        {"ESM26", P::Generic, {}, "ESM26", {}, A::Unknown, false},
        {"ESM", P::Generic, {}, "ESM", {}, A::Equity, false},
        {"[Sim]", P::SierraChart, {}, "", {}, A::Unknown, true},
        {"ESM26_FUT_CME", P::MotiveWave, {2026, 5, 1}, "ESM26_FUT_CME", {}, A::Unknown, false},
    };
    for (const Case& c : cases) {
        const NormalizedSymbol n = normalizeSymbol(QString::fromLatin1(c.text), c.platform, c.asOf);
        EXPECT_EQ(n.root, QLatin1String(c.root)) << c.text;
        // Holds for unparsed rows too: both fields carry the whole text, and for a bare "[Sim]"
        // both are empty.
        EXPECT_EQ(n.symbol, n.root) << c.text;
        EXPECT_EQ(n.expiry, c.expiry) << c.text;
        EXPECT_EQ(n.assetClass, c.cls) << c.text;
        // Rows without the marker expect false, so a flag raised by mistake fails here as well as
        // one that is missed.
        EXPECT_EQ(n.simulated, c.simulated) << c.text;
    }
}

// The book keys a trip by its contract: months of one root and option series stay apart, and
// each contract is valued by contractMultiplier as what it is.
TEST(NormalizedSymbol, ContractKeepsMonthsAndSeriesApart) {
    using P = SourcePlatform;
    struct Case {
        const char* text;
        P platform;
        QDate asOf;
        // A dated future is root, month letter and two-digit year, whatever the source wrote: "ES
        // 06-26" becomes "ESM26" and "ESZ5.CME" seen in January 2026 becomes "ESZ25". An option is
        // root, side, strike and its own yymmdd date, so two series on one future get different
        // keys.
        const char* contract;
        // Options on futures take the value of their root, 1000 for CL and 50 for ES, where the
        // share options take 100. Shares, pairs and coins expect 1.
        double multiplier;
    };
    // The padded strikes count thousandths, and trailing zeros are dropped: 00012000 is written 12
    // and 00012500 is 12.5. "./CLZ2" names no series, strike or side, so it gets the marker
    // "_OPT", keeps its one-digit year and is valued at 1 instead of crude's 1000.
    const Case cases[] = {
        {"ESM26_FUT_CME", P::SierraChart, {2026, 5, 1}, "ESM26", 50},
        {"ESU26_FUT_CME", P::SierraChart, {2026, 5, 1}, "ESU26", 50},
        {"ESZ5.CME", P::SierraChart, {2026, 1, 15}, "ESZ25", 50},
        {"EPH24", P::MotiveWave, {2024, 2, 1}, "ESH24", 50},
        {"ES 06-26", P::NinjaTrader, {2026, 5, 1}, "ESM26", 50},
        {"MES 06-26", P::NinjaTrader, {2026, 5, 1}, "MESM26", 5},
        {"FDXS 20240315 M", P::InteractiveBrokers, {2024, 2, 1}, "FDXSH24", 1},
        {"CME_MINI:ES1!", P::TradingView, {}, "ES", 50},
        {"/NQ", P::MotiveWave, {}, "NQ", 20},
        {"SMR   221216C00012000", P::Tastytrade, {2022, 10, 28}, "SMR_CALL_12_221216", 100},
        {"SMR   221216P00012500", P::Tastytrade, {2022, 10, 28}, "SMR_PUT_12.5_221216", 100},
        {"./CLZ2 LO1X2 221104C91", P::Tastytrade, {2022, 11, 1}, "CL_CALL_91_221104", 1000},
        {"./ESZ2 EW4X2 221125P3850", P::Tastytrade, {2022, 11, 1}, "ES_PUT_3850_221125", 50},
        {"./CLZ2", P::Tastytrade, {2022, 11, 1}, "CLZ2_OPT", 1},
        {"AAPL", P::Tastytrade, {}, "AAPL", 1},
        {"BYBIT:BTCUSDT.P", P::TradingView, {}, "BTCUSDT", 1},
        {"FX:EURUSD", P::TradingView, {}, "EURUSD", 1},
    };
    for (const Case& c : cases) {
        const NormalizedSymbol n = normalizeSymbol(QString::fromLatin1(c.text), c.platform, c.asOf);
        EXPECT_EQ(n.contract, QLatin1String(c.contract)) << c.text;
        // The multiplier is looked up from the contract just produced, not from the expected text,
        // so this also proves that contractMultiplier can read what normalizeSymbol writes.
        EXPECT_DOUBLE_EQ(contractMultiplier(n.contract), c.multiplier) << c.text;
    }
}
