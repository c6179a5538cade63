// The playbook's picture switch of the self-test chain.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_PLAYBOOKSHOT=<picture>: the playbook tree window with the example playbook on a
// fresh journal in the harness sandbox, fitted and saved; prints "playbookshot: saved|FAILED ->
// <path>"; exit 0 when saved, else 1.
int runPlaybookShot(const SelfTestRun& run);

} // namespace quorvane::switches
