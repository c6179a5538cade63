// QUORVANE_COMMANDERSHOT, QUORVANE_CONTRACTSPECSSHOT, QUORVANE_CODEXSHOT and
// QUORVANE_SPOTLIGHTSHOT: the inspectors' logic checked and their windows rendered to PNG.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// Each of the first three exits with its failure count; the spotlight with 0.
int runCommanderShot(const SelfTestRun& run);
int runContractSpecsShot(const SelfTestRun& run);
int runCodexShot(const SelfTestRun& run);
int runSpotlightShot(const SelfTestRun& run);

} // namespace quorvane::switches
