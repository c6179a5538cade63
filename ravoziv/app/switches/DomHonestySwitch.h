// The ladder's honesty checks: tick sizes, symbol matching, feed gaps, row grid and columns,
// footprint filters and thresholds, the tape, the flow detector's badges, the delta reset,
// footprint timeframes and renko bricks.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_DOMHONESTYTEST: "domhonesty: PASS|FAIL <check>"; exit = failures.
int runDomHonestyTest(const SelfTestRun& run);

} // namespace quorvane::switches
