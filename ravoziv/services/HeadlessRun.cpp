// See HeadlessRun.h.
#include "services/HeadlessRun.h"

#include <QtGlobal>

namespace quorvane {

bool isHarnessRun() { return qEnvironmentVariableIsSet("QUORVANE_NO_LIVE_REFRESH"); }

} // namespace quorvane
