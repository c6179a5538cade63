// Factories of the built-in study classes, which live in unnamed namespaces of their own
// sources; only the catalog calls them.
#pragma once

#include <memory>

namespace quorvane::studies {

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

} // namespace quorvane::studies
