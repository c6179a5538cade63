#include "app/switches/PaperSwitches.h"

#include "app/switches/SelfTestSwitch.h"
#include "trading/paper/PaperTradingEngine.h"

namespace quorvane::switches {

int runBracketRSelfTest(const SelfTestRun&) { return PaperTradingEngine::runBracketRecordSelftest(); }

int runHedgeModeSelfTest(const SelfTestRun&) { return PaperTradingEngine::runHedgingSelftest(); }

} // namespace quorvane::switches
