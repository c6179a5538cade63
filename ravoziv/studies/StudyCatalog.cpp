// The built-in study types in their fixed menu order. Rows whose classes are not built yet
// keep their place with a factory that makes nothing, so `create` reports them as missing.
#include "studies/BuiltinStudies.h"
#include "studies/Study.h"
#include "studies/StudyRegistry.h"

namespace quorvane::studies {
namespace {

using Factory = std::unique_ptr<Study> (*)();

std::unique_ptr<Study> notYetBuilt() { return nullptr; }

struct Row {
    const char* typeId;
    const char* displayName;
    const char* category;
    Factory factory;
};

// U+2014 with a blank on each side in the first two names.
constexpr Row kRows[] = {
    {"sma", "SMA \u2014 Simple MA", "Trend", &makeSmaStudy},
    {"ema", "EMA \u2014 Exponential MA", "Trend", &makeEmaStudy},
    {"rsi", "RSI (Wilder)", "Momentum", &makeRsiStudy},
    {"delta", "Bar Delta", "Order Flow", &makeDeltaStudy},
    {"cvd", "Cumulative Delta", "Order Flow", &makeCvdStudy},
    {"climaxrsi", "Climax RSI", "Order Flow", &makeClimaxRsiStudy},
    {"cone", "Vol Cone", "Volatility", &notYetBuilt},
    {"algocone", "Forecast Cone", "Volatility", &notYetBuilt},
    {"sigma", "Sigma Bands", "Volatility", &notYetBuilt},
    {"rr", "R:R Planner", "Trade", &notYetBuilt},
    {"greeks", "Greeks Profile", "Options", &notYetBuilt},
    {"payoff", "Option Payoff", "Options", &notYetBuilt},
    {"deltacone", "Delta Cone", "Options", &notYetBuilt},
    {"vegacone", "Vega Cone", "Options", &notYetBuilt},
    {"bb", "Bollinger Bands", "Volatility", &notYetBuilt},
    {"keltner", "Keltner Channels", "Volatility", &notYetBuilt},
    {"atr", "ATR", "Volatility", &notYetBuilt},
    {"vwap", "VWAP", "Trend", &notYetBuilt},
    {"macd", "MACD", "Momentum", &makeMacdStudy},
    {"stoch", "Stochastic", "Momentum", &makeStochasticStudy},
    {"swings", "Swing Structure", "Auto TA", &notYetBuilt},
    {"srzones", "Auto S/R Zones", "Auto TA", &notYetBuilt},
    {"sessions", "Session Levels", "Auto TA", &makeSessionLevelsStudy},
    {"vwapbands", "Session VWAP Bands", "Auto TA", &notYetBuilt},
    {"trendarchitect", "Trend Architect", "Trend", &notYetBuilt},
    {"volume", "Volume", "Volume", &notYetBuilt},
    {"obv", "OBV", "Volume", &notYetBuilt},
    {"mfi", "MFI", "Momentum", &makeMfiStudy},
    {"cci", "CCI", "Momentum", &makeCciStudy},
    {"willr", "Williams %R", "Momentum", &makeWilliamsRStudy},
    {"donchian", "Donchian Channels", "Volatility", &notYetBuilt},
    {"adx", "ADX / DMI", "Trend", &notYetBuilt},
    {"supertrend", "Supertrend", "Trend", &notYetBuilt},
    {"psar", "Parabolic SAR", "Trend", &notYetBuilt},
    {"htfma", "HTF Moving Average", "Derived", &makeHtfMaStudy},
    {"studyma", "MA of Another Study", "Derived", &makeStudyMaStudy},
};

} // namespace

std::vector<StudyMeta> builtinStudyCatalog() {
    std::vector<StudyMeta> rows;
    rows.reserve(std::size(kRows));
    for (const Row& row : kRows)
        rows.push_back({row.typeId, row.displayName, row.category, row.factory, false});
    return rows;
}

} // namespace quorvane::studies
