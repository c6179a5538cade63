// The chart's self-test switches.
#pragma once

#include "app/switches/SelfTestSwitch.h"

namespace quorvane::switches {

// QUORVANE_CHARTPOLLTEST: the live-poll cadence table, one line per check; the exit code is
// the number of failures.
int runChartPollTest(const SelfTestRun& run);

} // namespace quorvane::switches
