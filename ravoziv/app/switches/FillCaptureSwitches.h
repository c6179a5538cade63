// The fill pipeline's pure helpers: cumulative broker reports turned into single fills, and the
// behaviour tags a closed round trip earns from its numbers.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_FILLCLIP: "fillcliptest: PASS|FAIL <check>"; exit = failures.
int runFillClip(const SelfTestRun& run);
// QUORVANE_FILLSEAM: "fillseam: PASS|FAIL <check>"; exit = failures.
int runFillSeam(const SelfTestRun& run);
// QUORVANE_MECHTAGS: the mechanical trade tags on a fixture ES round trip;
// "mechtags: PASS|FAIL <check>"; exit = failures.
int runMechTags(const SelfTestRun& run);

} // namespace quorvane::switches
