// The journal analytics' check sets of the self-test chain: fill grading, plan replay, exit
// efficiency and level expectancy on fixed fixtures (no window, no sandbox), the fill-quality
// and held-to-plan boards on a sandboxed journal fed recorded replies, and the playbook
// attribution of trades with the edge board rendered.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_FILLQUALITYTEST: "fillquality: PASS|FAIL <check>", summary; exit = failures.
int runFillQualityTest(const SelfTestRun& run);
// QUORVANE_PLANREPLAYTEST: "planreplay: PASS|FAIL <check>", summary; exit = failures.
int runPlanReplayTest(const SelfTestRun& run);
// QUORVANE_EXITEFFTEST: "exitefftest: PASS|FAIL <check>", summary; exit = failures.
int runExitEffTest(const SelfTestRun& run);
// QUORVANE_LEVELSEXPECT: "levelsexpect: PASS|FAIL <check>", summary; exit = failures.
int runLevelsExpect(const SelfTestRun& run);
// QUORVANE_FILLBOARDTEST (a value ending in ".png" also saves both boards): "fillboard: PASS|FAIL
// <check>", summary; exit = failures, 1 when the journal is not sandboxed.
int runFillBoardTest(const SelfTestRun& run);
// QUORVANE_PLAYBOOKEDGESHOT=<picture>: "playbookedgeshot ok: <check>" or "... ASSERT FAIL: <check>",
// then the picture line; exit = failed checks.
int runPlaybookEdgeShot(const SelfTestRun& run);

} // namespace quorvane::switches
