// The studies engine's own checks, run by the self-test switches: the built-in studies and
// their on-thread/off-thread parity and context rails, the bespoke members on both computation
// paths, and the recompute-versioning report. Each prints its lines on standard output,
// writes a one-line diagnostics file in the working directory and returns its failures.
#pragma once

#include <functional>

namespace quorvane::studies {

int testBuiltinStudies();
int testStudyMemberCrossing();
// The report of the chart's seven recompute-versioning cases, all passed: the chart lives on
// a floor above, so this form checks nothing.
int testStudyRecomputeGate();

// The seven cases, in printing order, for the checker below.
inline constexpr int kStudyRecomputeGateCases = 7;
const char* studyRecomputeGateCaseName(int index);
// The same report with each case decided by `check` (case index 0..6): a case passes when it
// answers true. Prints "PASS"/"FAIL" per case and "PASSED"/"FAILED" with the failure count,
// writes the same diagnostics file and returns the failures.
int testStudyRecomputeGate(const std::function<bool(int index)>& check);

} // namespace quorvane::studies
