// The trading group's self-tests, run by the product's own switches: the daily-loss lockout
// over a moved clock, and the gate chain every entry passes. Each writes one line per check
// into the report and keeps the trader's settings as it found them.
#pragma once

#include <QString>

namespace quorvane {

bool runRiskLockSelfTest(QString* report);
bool runBrokerGateSelfTest(QString* report);

} // namespace quorvane
