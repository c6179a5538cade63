// Canonical form of an instrument text as another platform or source writes it, so that
// symbols from different sources compare equal.
#pragma once

#include <QDate>
#include <QString>

#include <cstdint>

namespace quorvane {

enum class SourcePlatform : int32_t {
    Generic = 0,
    SierraChart = 1,
    MotiveWave = 2,
    NinjaTrader = 3,
    TradingView = 4,
    InteractiveBrokers = 5,
    Tastytrade = 6,
};

enum class AssetClass : int32_t {
    Future = 0,
    Equity = 1,
    EquityOption = 2,
    FutureOption = 3,
    Forex = 4,
    CryptoPerpetual = 5,
    Unknown = 6,
};

struct NormalizedSymbol {
    QString symbol;
    QString root;
    QDate expiry;
    AssetClass assetClass = AssetClass::Unknown;
    bool simulated = false;
    // The instrument itself in the form the book keys trades by and contractMultiplier reads:
    // a dated future is its root, month letter and two-digit year ("ESM26"), an option
    // "<underlying root>_CALL_<strike>_<yyMMdd>" (or _PUT_), anything else its symbol. Two
    // months of one root, or an option and its underlying, never share it.
    QString contract;
};

// Pure and thread-safe. `asOf` dates a one-digit contract year (today when invalid); callers
// that only compare symbols across sources pass SourcePlatform::Generic.
NormalizedSymbol normalizeSymbol(const QString& text, SourcePlatform platform, const QDate& asOf);

// The quote currency ("USD", "JPY") of a spot currency pair as feeds and platforms write it:
// "EURUSD", "FX:EURUSD", "EUR/USD", "EUR.USD", "EUR_USD", "EURUSD=X", any case; empty for
// anything else, a pair behind a crypto venue included. Cheap enough for every price a table writes.
QString currencyPairQuote(const QString& text);
// The six letters of a spot currency pair in any of the forms currencyPairQuote reads ("EURUSD"
// for "FX:EUR/USD" and "eurusd=X"); empty for anything else.
QString currencyPairCode(const QString& text);

} // namespace quorvane
