// The loopback services' check set as a switch; see LocalFeedSwitch.h.
#include "app/switches/LocalFeedSwitch.h"

#include "app/switches/SelfTestSwitch.h"
#include "localfeed/LocalFeedRails.h"

namespace quorvane::switches {

int runLocalFeedTest(const SelfTestRun&) { return testLocalDataServerRails(); }

} // namespace quorvane::switches
