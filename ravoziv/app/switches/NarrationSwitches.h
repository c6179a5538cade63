// The market narrator's self-test switches.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_SHIPWATCH: "shipwatchtest: PASS|FAIL <check>[ - detail]" per check, then
// "shipwatchtest: ALL PASS|FAILED (<n> failure(s))"; a path-like value also receives the
// check lines. Exit = failures.
int runShipWatchTest(const SelfTestRun& run);
// QUORVANE_TAPECALLOUTSTEST: the tape reader's cases, the per-root settings, the wording against
// the honesty rail and the clip voice's coverage of tape lines. Exit = failures.
int runTapeCalloutsTest(const SelfTestRun& run);
// QUORVANE_TAPEREPLAY="<file>[;<root>[;<cash min>;<cash max>[;<night max>]]]": raw and spoken
// rates of a recorded tape. Exit = failures, or 2 when the tape cannot be replayed.
int runTapeReplay(const SelfTestRun& run);

} // namespace quorvane::switches
