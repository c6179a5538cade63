// QUORVANE_AUTODESKTEST: the automated desk's decision core checked without a feed, an engine
// or a clock; one line per check, the failure count is the exit code.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

int runAutoDeskTest(const SelfTestRun& run);

} // namespace quorvane::switches
