// Factories of the built-in study classes, which live in unnamed namespaces of their own
// sources; only the catalog calls them.
#pragma once

#include <memory>

namespace quorvane::studies {

// Declares one factory per built-in study and hands each result over as a
// `std::unique_ptr<Study>`, so the caller owns what it gets. `Study` is only forward-declared,
// which is enough to declare these functions, but code that destroys or uses a returned study must
// include its full definition. A factory need not stand for a class of its own: the option payoff,
// delta cone and vega cone factories build one shared class with different constructor arguments.
class Study;

std::unique_ptr<Study> makeSmaStudy();
std::unique_ptr<Study> makeEmaStudy();
std::unique_ptr<Study> makeRsiStudy();
std::unique_ptr<Study> makeClimaxRsiStudy();
std::unique_ptr<Study> makeDeltaStudy();
std::unique_ptr<Study> makeCvdStudy();
std::unique_ptr<Study> makeMacdStudy();
std::unique_ptr<Study> makeStochasticStudy();
std::unique_ptr<Study> makeCciStudy();
std::unique_ptr<Study> makeWilliamsRStudy();
std::unique_ptr<Study> makeMfiStudy();
std::unique_ptr<Study> makeHtfMaStudy();
std::unique_ptr<Study> makeStudyMaStudy();
std::unique_ptr<Study> makeSessionLevelsStudy();
std::unique_ptr<Study> makeVolConeStudy();
std::unique_ptr<Study> makeForecastConeStudy();
std::unique_ptr<Study> makeSigmaBandsStudy();
std::unique_ptr<Study> makeRrPlannerStudy();
std::unique_ptr<Study> makeGreeksProfileStudy();
std::unique_ptr<Study> makeOptionPayoffStudy();
std::unique_ptr<Study> makeDeltaConeStudy();
std::unique_ptr<Study> makeVegaConeStudy();
std::unique_ptr<Study> makeBollingerStudy();
std::unique_ptr<Study> makeKeltnerStudy();
std::unique_ptr<Study> makeAtrStudy();
std::unique_ptr<Study> makeVwapStudy();
std::unique_ptr<Study> makeVwapBandsStudy();
std::unique_ptr<Study> makeVolumeStudy();
std::unique_ptr<Study> makeObvStudy();
std::unique_ptr<Study> makeDonchianStudy();
std::unique_ptr<Study> makeAdxStudy();
std::unique_ptr<Study> makeSupertrendStudy();
std::unique_ptr<Study> makeParabolicSarStudy();
std::unique_ptr<Study> makeSwingStructureStudy();
std::unique_ptr<Study> makeSrZonesStudy();
std::unique_ptr<Study> makeTrendArchitectStudy();

} // namespace quorvane::studies
