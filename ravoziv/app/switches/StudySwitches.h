// The studies engine's self-test switches: the built-in study check (QUORVANE_STUDYTEST), the
// bespoke members on both computation paths (QUORVANE_STUDYMEMBERS), the recompute-versioning
// report (QUORVANE_STUDYVERTEST), the plug-in load and hot-swap cycle over two library paths
// "v1;v2" (QUORVANE_PLUGINTEST) and the plug-in market-data rules (QUORVANE_STUDYMKTTEST).
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// Each returns the number of failures as the exit code (0 = passed).
int runStudyTest(const SelfTestRun& run);
int runStudyMembers(const SelfTestRun& run);
int runStudyVerTest(const SelfTestRun& run);
int runPluginTest(const SelfTestRun& run);
int runStudyMktTest(const SelfTestRun& run);

} // namespace quorvane::switches
