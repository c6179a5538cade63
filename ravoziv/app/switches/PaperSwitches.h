// The paper book's own check sets, run before logging exists; each prints its lines and its
// failure count is the exit code.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_BRACKETR_SELFTEST: which paper entries arm a bracket record, with which stop and target.
int runBracketRSelfTest(const SelfTestRun& run);
// QUORVANE_HEDGEMODE_SELFTEST: netting of closes, flips, partial closes and scale-outs.
int runHedgeModeSelfTest(const SelfTestRun& run);

} // namespace quorvane::switches
