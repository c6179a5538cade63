// The loopback services' check set as a self-test switch (QUORVANE_LOCALFEEDTEST).
#pragma once

namespace quorvane {

struct SelfTestRun;

namespace switches {

int runLocalFeedTest(const SelfTestRun& run);

} // namespace switches
} // namespace quorvane
