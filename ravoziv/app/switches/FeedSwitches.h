// Self-test switches of the data feeds: the replay feed played end to end from a synthetic
// tape, and the basket aggregator's footprint and pressure checks.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_REPLAYTEST: one PASS or FAIL line; a value other than "1" is also a result file.
int runReplayTest(const SelfTestRun& run);
// QUORVANE_MAG7FP: one line per check; the exit code is the number of failures.
int runMag7Fp(const SelfTestRun& run);

} // namespace quorvane::switches
