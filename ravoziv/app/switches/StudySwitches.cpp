// The switch bodies only call the engine's own checks; their output and exit codes are theirs.
#include "app/switches/StudySwitches.h"

#include "app/switches/SelfTestSwitch.h"
#include "studies/PluginLoader.h"
#include "studies/StudyMarketSelfCheck.h"
#include "studies/StudySelfChecks.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>

namespace quorvane::switches {
namespace {

// Flushes both streams first, so the report is handed over before the exit code is returned.
int studySwitchExit(int failures) {
    std::fflush(stdout);
    std::fflush(stderr);
    // A POSIX exit status keeps only its low eight bits, so 256 failures would read as 0, a pass.
    // With the cap, 3 stays 3 and 256 becomes 125.
    return std::min(failures, 125);
}

} // namespace

int runStudyTest(const SelfTestRun&) { return studySwitchExit(studies::testBuiltinStudies()); }

int runStudyMembers(const SelfTestRun&) { return studySwitchExit(studies::testStudyMemberCrossing()); }

// The gate checks start a harness run of their own, so they need the application object.
int runStudyVerTest(const SelfTestRun& run) { return studySwitchExit(runStudyRecomputeGateChecks(run.app)); }

int runPluginTest(const SelfTestRun& run) { return studySwitchExit(studies::testPluginCycle(run.value)); }

int runStudyMktTest(const SelfTestRun&) { return studySwitchExit(studies::testStudyMarketApi()); }

} // namespace quorvane::switches
