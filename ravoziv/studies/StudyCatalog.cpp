// The built-in study types in their fixed menu order.
#include "studies/BuiltinStudies.h"
#include "studies/Study.h"
#include "studies/StudyRegistry.h"

namespace quorvane::studies {
namespace {

using Factory = std::unique_ptr<Study> (*)();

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
    {"cone", "Vol Cone", "Volatility", &makeVolConeStudy},
    {"algocone", "Forecast Cone", "Volatility", &makeForecastConeStudy},
    {"sigma", "Sigma Bands", "Volatility", &makeSigmaBandsStudy},
    {"rr", "R:R Planner", "Trade", &makeRrPlannerStudy},
    {"greeks", "Greeks Profile", "Options", &makeGreeksProfileStudy},
    {"payoff", "Option Payoff", "Options", &makeOptionPayoffStudy},
    {"deltacone", "Delta Cone", "Options", &makeDeltaConeStudy},
    {"vegacone", "Vega Cone", "Options", &makeVegaConeStudy},
    {"bb", "Bollinger Bands", "Volatility", &makeBollingerStudy},
    {"keltner", "Keltner Channels", "Volatility", &makeKeltnerStudy},
    {"atr", "ATR", "Volatility", &makeAtrStudy},
    {"vwap", "VWAP", "Trend", &makeVwapStudy},
    {"macd", "MACD", "Momentum", &makeMacdStudy},
    {"stoch", "Stochastic", "Momentum", &makeStochasticStudy},
    {"swings", "Swing Structure", "Auto TA", &makeSwingStructureStudy},
    {"srzones", "Auto S/R Zones", "Auto TA", &makeSrZonesStudy},
    {"sessions", "Session Levels", "Auto TA", &makeSessionLevelsStudy},
    {"vwapbands", "Session VWAP Bands", "Auto TA", &makeVwapBandsStudy},
    {"trendarchitect", "Trend Architect", "Trend", &makeTrendArchitectStudy},
    {"volume", "Volume", "Volume", &makeVolumeStudy},
    {"obv", "OBV", "Volume", &makeObvStudy},
    {"mfi", "MFI", "Momentum", &makeMfiStudy},
    {"cci", "CCI", "Momentum", &makeCciStudy},
    {"willr", "Williams %R", "Momentum", &makeWilliamsRStudy},
    {"donchian", "Donchian Channels", "Volatility", &makeDonchianStudy},
    {"adx", "ADX / DMI", "Trend", &makeAdxStudy},
    {"supertrend", "Supertrend", "Trend", &makeSupertrendStudy},
    {"psar", "Parabolic SAR", "Trend", &makeParabolicSarStudy},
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
