// The self-test switches of the chart's market overlays.
#pragma once

#include "app/switches/SelfTestSwitch.h"

namespace quorvane::switches {

// QUORVANE_CONFLUENCETEST: the confluence of a gamma level with the profile and resting
// liquidity, and the shelf rule; one line per check, the exit code is the failure count.
int runConfluenceTest(const SelfTestRun& run);
// QUORVANE_HEATPODTEST: the depth heat history fed the same frames as JSON and as parsed books
// must land and fingerprint identically; exit code 0 to 4.
int runHeatPodTest(const SelfTestRun& run);
// QUORVANE_TRADEMARKTEST: excursions in money to chart prices, and a cold chart's refusals. A
// value holding a path separator also appends every check line to that file.
int runTradeMarkTest(const SelfTestRun& run);

} // namespace quorvane::switches
