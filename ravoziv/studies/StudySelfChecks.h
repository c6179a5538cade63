// The studies engine's own checks, run by the self-test switches: the built-in studies and
// their on-thread/off-thread parity and context rails, the bespoke members on both computation
// paths, and the recompute-versioning report. Each prints its lines on standard output,
// writes a one-line diagnostics file in the working directory and returns its failures.
#pragma once

namespace quorvane::studies {

int testBuiltinStudies();
int testStudyMemberCrossing();
int testStudyRecomputeGate();

} // namespace quorvane::studies
