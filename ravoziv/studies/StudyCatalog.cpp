// The built-in study types in their fixed menu order.
#include "studies/BuiltinStudies.h"
#include "studies/Study.h"
#include "studies/StudyRegistry.h"

namespace quorvane::studies {
namespace {

using Factory = std::unique_ptr<Study> (*)();

// Holds the built-in studies in one constant table and copies it out as StudyMeta rows on request.
// builtinStudyCatalog walks kRows from top to bottom, so table order is the order callers receive,
// and rows of one category need not sit together: Trend opens the list and returns further down.
// Rows are filled by position and the first three fields share a type, so swapping two of them
// would still compile. Plain pointers allow the table to be constexpr, and the literals they point
// to live as long as the program.
struct Row {
    // For srzones and sessions this is the same text that the study class returns from typeId(),
    // so a rename has to touch both places.
    const char* typeId;
    // QT_TR_NOOP in the table only marks the literal for translation and leaves it unchanged;
    // translating it is a separate step.
    const char* displayName;
    const char* category;
    // A function pointer, so building the catalog creates no study. One is created when the
    // factory is called, and the unique_ptr hands its ownership to that caller.
    Factory factory;
};

// U+2014 with a blank on each side in the first two names.
constexpr Row kRows[] = {
    {"sma", QT_TR_NOOP("SMA \u2014 Simple MA"), QT_TR_NOOP("Trend"), &makeSmaStudy},
    {"ema", QT_TR_NOOP("EMA \u2014 Exponential MA"), QT_TR_NOOP("Trend"), &makeEmaStudy},
    {"rsi", QT_TR_NOOP("RSI (Wilder)"), QT_TR_NOOP("Momentum"), &makeRsiStudy},
    {"delta", QT_TR_NOOP("Bar Delta"), QT_TR_NOOP("Order Flow"), &makeDeltaStudy},
    {"cvd", QT_TR_NOOP("Cumulative Delta"), QT_TR_NOOP("Order Flow"), &makeCvdStudy},
    {"climaxrsi", QT_TR_NOOP("Climax RSI"), QT_TR_NOOP("Order Flow"), &makeClimaxRsiStudy},
    {"cone", QT_TR_NOOP("Vol Cone"), QT_TR_NOOP("Volatility"), &makeVolConeStudy},
    {"algocone", QT_TR_NOOP("Forecast Cone"), QT_TR_NOOP("Volatility"), &makeForecastConeStudy},
    {"sigma", QT_TR_NOOP("Sigma Bands"), QT_TR_NOOP("Volatility"), &makeSigmaBandsStudy},
    {"rr", QT_TR_NOOP("R:R Planner"), QT_TR_NOOP("Trade"), &makeRrPlannerStudy},
    {"greeks", QT_TR_NOOP("Greeks Profile"), QT_TR_NOOP("Options"), &makeGreeksProfileStudy},
    {"payoff", QT_TR_NOOP("Option Payoff"), QT_TR_NOOP("Options"), &makeOptionPayoffStudy},
    {"deltacone", QT_TR_NOOP("Delta Cone"), QT_TR_NOOP("Options"), &makeDeltaConeStudy},
    {"vegacone", QT_TR_NOOP("Vega Cone"), QT_TR_NOOP("Options"), &makeVegaConeStudy},
    {"bb", QT_TR_NOOP("Bollinger Bands"), QT_TR_NOOP("Volatility"), &makeBollingerStudy},
    {"keltner", QT_TR_NOOP("Keltner Channels"), QT_TR_NOOP("Volatility"), &makeKeltnerStudy},
    {"atr", QT_TR_NOOP("ATR"), QT_TR_NOOP("Volatility"), &makeAtrStudy},
    {"vwap", QT_TR_NOOP("VWAP"), QT_TR_NOOP("Trend"), &makeVwapStudy},
    {"macd", QT_TR_NOOP("MACD"), QT_TR_NOOP("Momentum"), &makeMacdStudy},
    {"stoch", QT_TR_NOOP("Stochastic"), QT_TR_NOOP("Momentum"), &makeStochasticStudy},
    {"swings", QT_TR_NOOP("Swing Structure"), QT_TR_NOOP("Auto TA"), &makeSwingStructureStudy},
    {"srzones", QT_TR_NOOP("Auto S/R Zones"), QT_TR_NOOP("Auto TA"), &makeSrZonesStudy},
    {"sessions", QT_TR_NOOP("Session Levels"), QT_TR_NOOP("Auto TA"), &makeSessionLevelsStudy},
    {"vwapbands", QT_TR_NOOP("Session VWAP Bands"), QT_TR_NOOP("Auto TA"), &makeVwapBandsStudy},
    {"trendarchitect", QT_TR_NOOP("Trend Architect"), QT_TR_NOOP("Trend"), &makeTrendArchitectStudy},
    {"volume", QT_TR_NOOP("Volume"), QT_TR_NOOP("Volume"), &makeVolumeStudy},
    {"obv", QT_TR_NOOP("OBV"), QT_TR_NOOP("Volume"), &makeObvStudy},
    {"mfi", QT_TR_NOOP("MFI"), QT_TR_NOOP("Momentum"), &makeMfiStudy},
    {"cci", QT_TR_NOOP("CCI"), QT_TR_NOOP("Momentum"), &makeCciStudy},
    {"willr", QT_TR_NOOP("Williams %R"), QT_TR_NOOP("Momentum"), &makeWilliamsRStudy},
    {"donchian", QT_TR_NOOP("Donchian Channels"), QT_TR_NOOP("Volatility"), &makeDonchianStudy},
    {"adx", QT_TR_NOOP("ADX / DMI"), QT_TR_NOOP("Trend"), &makeAdxStudy},
    {"supertrend", QT_TR_NOOP("Supertrend"), QT_TR_NOOP("Trend"), &makeSupertrendStudy},
    {"psar", QT_TR_NOOP("Parabolic SAR"), QT_TR_NOOP("Trend"), &makeParabolicSarStudy},
    {"htfma", QT_TR_NOOP("HTF Moving Average"), QT_TR_NOOP("Derived"), &makeHtfMaStudy},
    {"studyma", QT_TR_NOOP("MA of Another Study"), QT_TR_NOOP("Derived"), &makeStudyMaStudy},
};

} // namespace

// Returns a new vector that belongs to the caller, so changing it leaves kRows untouched. A study
// added as a table row is picked up here without further edits, since both the reserved size and
// the loop follow the table.
std::vector<StudyMeta> builtinStudyCatalog() {
    std::vector<StudyMeta> rows;
    rows.reserve(std::size(kRows));
    for (const Row& row : kRows)
        rows.push_back({row.typeId, row.displayName, row.category, row.factory, false});
    return rows;
}

} // namespace quorvane::studies
