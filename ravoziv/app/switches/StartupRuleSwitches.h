// Small rule-heavy services around the start and the desk: the dirty-boot sentinel, minimal
// mode and table copy.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_BOOTSENTINELTEST: "bootsentinel: PASS|FAIL <check>"; exit = failures (4: no scratch folder).
int runBootSentinelTest(const SelfTestRun& run);
// QUORVANE_MINIMALTEST: "minimal: PASS|FAIL <check>"; exit = failures.
int runMinimalTest(const SelfTestRun& run);
// QUORVANE_TABLECOPYTEST: "tablecopy: PASS|FAIL <check>", each also appended to the file the
// value names when it holds "/" or "\"; exit = failures.
int runTableCopyTest(const SelfTestRun& run);

} // namespace quorvane::switches
