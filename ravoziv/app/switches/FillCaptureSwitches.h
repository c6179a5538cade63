// The fill pipeline's pure helpers: cumulative broker reports turned into single fills.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_FILLCLIP: "fillcliptest: PASS|FAIL <check>"; exit = failures.
int runFillClip(const SelfTestRun& run);
// QUORVANE_FILLSEAM: "fillseam: PASS|FAIL <check>"; exit = failures.
int runFillSeam(const SelfTestRun& run);

} // namespace quorvane::switches
