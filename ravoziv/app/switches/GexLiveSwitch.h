// One live gamma fetch through the real window against the service with a supplied token.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_GEXLIVE: QUORVANE_GEXLIVE_TOKEN is the bearer token, or the file holding it. Exit 0
// once the cache holds at least one ES level, 1 when none came within about ten seconds.
int runGexLive(const SelfTestRun& run);

} // namespace quorvane::switches
