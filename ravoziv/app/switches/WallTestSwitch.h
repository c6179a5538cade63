// The wall-layout checks of the self-test chain (QUORVANE_WALLTEST): slugs, screen resolution,
// rectangle mapping, capture, apply, rename, delete, schema tolerance and the armed wall-mode
// records, over settings files in a scratch folder of their own.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// "walltest: PASS|FAIL <check>", then "walltest: ALL PASS|FAILED (<n> failure(s))"; a value
// other than "1" names a report file. Exit = failures; 1 when no scratch folder can be made.
int runWallTest(const SelfTestRun& run);

} // namespace quorvane::switches
