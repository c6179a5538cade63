// Whether this process is a harness run, in which the account services stay quiet: no
// presence, no crash logs listed or sent.
#pragma once

namespace quorvane {

// QUORVANE_NO_LIVE_REFRESH is set: the harness's own switch. A start without a screen is no
// harness run; read each time, so a test can change it.
bool isHarnessRun();

} // namespace quorvane
