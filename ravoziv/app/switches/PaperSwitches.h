// The paper book's own check sets: the bracket record and netting sets run before logging
// exists and print their own lines; the modify and flatten sets drive a fresh book through its
// public operations. Each exits with its failure count.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_BRACKETR_SELFTEST: which paper entries arm a bracket record, with which stop and target.
int runBracketRSelfTest(const SelfTestRun& run);
// QUORVANE_HEDGEMODE_SELFTEST: netting of closes, flips, partial closes and scale-outs.
int runHedgeModeSelfTest(const SelfTestRun& run);
// QUORVANE_TRAILGATE_SELFTEST: the trailing stop's gate over its named cases.
int runTrailGateSelfTest(const SelfTestRun& run);
// QUORVANE_MODIFYTEST: "modify: PASS|FAIL <check>": tick snapping, refusals, bracket children,
// a stop moved through the entry.
int runModifyTest(const SelfTestRun& run);
// QUORVANE_FLATTENTEST: "flatten: PASS|FAIL <check>": flatten, exposure, fills only from real
// prints, print symbol matching, gapped stops, stale prints and the session-end close.
int runFlattenTest(const SelfTestRun& run);

} // namespace quorvane::switches
